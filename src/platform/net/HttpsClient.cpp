// HttpsClient: the process's client, and the weak-owner guard around completions.
#include "platform/net/HttpsClient.h"

#include "platform/core/Settings.h"
#include "platform/net/HttpsCurlClient.h"

namespace Platform {
namespace {

std::shared_ptr<HttpsClient>& Injected() {
    static std::shared_ptr<HttpsClient> injected;
    return injected;
}

HttpsClient::Completion Guarded(std::weak_ptr<const void> owner, HttpsClient::Completion onDone) {
    return [owner = std::move(owner), onDone = std::move(onDone)](const HttpsResponse& response) {
        if (owner.lock() && onDone) onDone(response);
    };
}

}  // namespace

HttpsClient& HttpsClient::Instance() {
    if (auto& injected = Injected()) return *injected;
    // Its exit-time teardown is registered once it is built, after the TLS library's own (which its
    // constructor starts), so the worker stops before the TLS library cleans up.
    static HttpsCurlClient real;
    return real;
}

void HttpsClient::Set(std::shared_ptr<HttpsClient> client) {
    Injected() = std::move(client);
}

void HttpsClient::Get(const std::string& url, Completion onDone) {
    Begin({HttpsRequest::Method::Get, url, {}, {}}, std::move(onDone));
}

void HttpsClient::Get(const std::string& url, std::weak_ptr<const void> owner, Completion onDone) {
    Get(url, Guarded(std::move(owner), std::move(onDone)));
}

void HttpsClient::PostMultipart(const std::string& url, std::vector<HttpsPart> parts, Completion onDone) {
    Begin({HttpsRequest::Method::PostMultipart, url, std::move(parts), {}}, std::move(onDone));
}

void HttpsClient::PostMultipart(const std::string& url, std::vector<HttpsPart> parts,
                                std::weak_ptr<const void> owner, Completion onDone) {
    PostMultipart(url, std::move(parts), Guarded(std::move(owner), std::move(onDone)));
}

void HttpsClient::Begin(HttpsRequest request, Completion onDone) {
    request.caFile = Settings::Instance().GetString("caFile");
    Start(
        std::move(request), onDone ? std::move(onDone) : [](const HttpsResponse&) {});
}

}  // namespace Platform
