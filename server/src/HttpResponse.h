// HttpResponse: what the picture port answers to one HTTPS request; HttpRequest: what it was asked.
#pragma once

#include <functional>
#include <string>

namespace Server {

struct HttpRequest {
    std::string method;
    std::string target;
    std::string contentType;  // empty without a body
    std::string body;
};

struct HttpResponse {
    int status = 404;
    std::string contentType = "text/plain";
    std::string body = "Not Found";

    static HttpResponse Text(int status, std::string text) { return {status, "text/plain", std::move(text)}; }
};

// Sends the answer to one request; called once, on the game thread, now or after slow work.
using HttpRespond = std::function<void(HttpResponse)>;

}  // namespace Server
