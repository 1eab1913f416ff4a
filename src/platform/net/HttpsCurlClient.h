// HttpsCurlClient: the real HTTPS client: libcurl on one worker thread with a multi handle. Requests are
// handed to the worker under a lock; completions are posted to the main thread.
//
// libcurl is loaded by the worker when it starts, not with the program: it brings some twenty
// libraries of its own, which would lengthen every start-up in the dynamic loader. Without it every
// request fails with the reason.
//
// Certificates are always verified, chain and host name, against the system's store plus the request's
// CA file, the same trust as the game socket. Only https:// URLs are fetched, redirects are not
// followed, every transfer has bounded timeouts and a bounded body. Nothing sent is logged.
#pragma once

#include "platform/net/HttpsClient.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace Platform {

class HttpsCurlClient final : public HttpsClient {
  public:
    struct Options {
        std::chrono::milliseconds connectTimeout{10'000};
        std::chrono::milliseconds totalTimeout{30'000};
        std::size_t maxBodyBytes = 8 * 1024 * 1024;
        std::string library = "libcurl.so.4";
    };

    HttpsCurlClient();
    explicit HttpsCurlClient(Options options);
    // Stops the worker; transfers under way are dropped without completion.
    ~HttpsCurlClient() override;
    HttpsCurlClient(const HttpsCurlClient&) = delete;
    HttpsCurlClient& operator=(const HttpsCurlClient&) = delete;

  protected:
    void Start(HttpsRequest request, Completion onDone) override;

  private:
    class Worker;
    std::unique_ptr<Worker> worker;
};

}  // namespace Platform
