// HttpsFetch: one HTTPS request with libcurl for the picture tests, trusting only the given CA file.
#pragma once

#include <string>
#include <vector>

namespace ServerTesting {

struct FetchResult {
    long status = 0;  // 0: the request failed
    std::string contentType;
    std::string body;
    std::string error;
};

// One field of a multipart form; a file part has a file name and a content type.
struct FormField {
    std::string name;
    std::string value;
    std::string fileName;
    std::string contentType;
};

FetchResult HttpsGet(const std::string& url, const std::string& caFile);
// POST of a multipart/form-data body with the fields in order.
FetchResult HttpsPostForm(const std::string& url, const std::string& caFile,
                          const std::vector<FormField>& fields);
// POST of a body with its content type.
FetchResult HttpsPost(const std::string& url, const std::string& caFile, const std::string& body,
                      const std::string& contentType = "application/json");

}  // namespace ServerTesting
