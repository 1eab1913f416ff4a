// HttpsResponse: what one HTTPS request came back with: the status, the body and, when it failed, why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct HttpsResponse {
    long status = 0;                 // the HTTP status; 0 when no response arrived
    std::vector<std::uint8_t> body;  // at most the client's size limit
    std::string error;               // empty on success; else a network, TLS or HTTP failure

    bool Ok() const { return error.empty(); }
};

}  // namespace Platform
