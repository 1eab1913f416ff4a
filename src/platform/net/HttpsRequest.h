// HttpsRequest: one request for the HTTPS client: a GET, or a POST of a multipart form.
#pragma once

#include "platform/net/HttpsPart.h"

#include <string>
#include <vector>

namespace Platform {

struct HttpsRequest {
    enum class Method { Get, PostMultipart };

    Method method = Method::Get;
    std::string url;               // https:// only
    std::vector<HttpsPart> parts;  // the form, for PostMultipart
    // A CA file trusted on top of the system's certificates ("caFile" setting, read when the request
    // was made); empty for the system's alone.
    std::string caFile;
};

}  // namespace Platform
