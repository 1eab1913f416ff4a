// HttpsClient: downloads and form uploads over HTTPS. Completions always run on the main thread.
//
// Callers that may be gone by the time a response arrives (a screen row, a profile) pass a weak
// owner: the completion then runs only while the owner is alive. The process's client comes from
// Instance(); tests install a fake with Set().
#pragma once

#include "platform/net/HttpsPart.h"
#include "platform/net/HttpsRequest.h"
#include "platform/net/HttpsResponse.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class HttpsClient {
  public:
    using Completion = std::function<void(const HttpsResponse&)>;

    virtual ~HttpsClient() = default;

    // The injected client if there is one, else the real one (created on first use).
    static HttpsClient& Instance();
    // Replaces the process's client (tests); null goes back to the real one. Call on the main thread
    // while no request is under way.
    static void Set(std::shared_ptr<HttpsClient> client);

    // Main thread. Trusts the system's certificates plus the "caFile" setting.
    void Get(const std::string& url, Completion onDone);
    void Get(const std::string& url, std::weak_ptr<const void> owner, Completion onDone);
    void PostMultipart(const std::string& url, std::vector<HttpsPart> parts, Completion onDone);
    void PostMultipart(const std::string& url, std::vector<HttpsPart> parts, std::weak_ptr<const void> owner,
                       Completion onDone);

  protected:
    // Starts the request; `onDone` must be called exactly once, on the main thread.
    virtual void Start(HttpsRequest request, Completion onDone) = 0;

  private:
    void Begin(HttpsRequest request, Completion onDone);
};

}  // namespace Platform
