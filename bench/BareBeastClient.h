// BareBeastClient: the smallest blocking TLS WebSocket client Beast allows, the baseline the
// connection's round trip is measured against.
#pragma once

#include <memory>
#include <string>

namespace Bench {

class BareBeastClient {
public:
    // Connects to wss://host:port/ trusting caFile, with host-name verification. Throws on failure.
    BareBeastClient(const std::string& host, int port, const std::string& caFile);
    ~BareBeastClient();

    // Writes one text frame and reads the next one.
    std::string RoundTrip(const std::string& frame);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Bench
