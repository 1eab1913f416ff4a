// HttpResponse: what the picture service answers to one HTTPS request.
#pragma once

#include <string>

namespace Server {

struct HttpResponse {
    int status = 404;
    std::string contentType = "text/plain";
    std::string body = "Not Found";
};

}  // namespace Server
