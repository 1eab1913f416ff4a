// WebSocketUri: a secure WebSocket address (wss://host[:port][/path][?query]) split into the parts the
// connection needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct WebSocketUri {
    std::string host;            // without the brackets of an IPv6 literal
    std::string port;            // "443" when the address names none
    std::string target;          // path and query, at least "/"
    bool hostIsAddress = false;  // an IP literal rather than a host name

    // The value of the Host header: host:port, an IPv6 literal in brackets.
    std::string HostHeader() const;

    // Nothing when the text is not a wss address we can use: another scheme, credentials in the
    // address, an empty host, a bad port, or spaces and control characters anywhere.
    static std::optional<WebSocketUri> Parse(std::string_view text);
};

}  // namespace Platform
