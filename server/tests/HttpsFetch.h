// HttpsFetch: one HTTPS GET with libcurl for the picture tests, trusting only the given CA file.
#pragma once

#include <string>

namespace ServerTesting {

struct FetchResult {
    long status = 0;  // 0: the request failed
    std::string contentType;
    std::string body;
    std::string error;
};

FetchResult HttpsGet(const std::string& url, const std::string& caFile);

}  // namespace ServerTesting
