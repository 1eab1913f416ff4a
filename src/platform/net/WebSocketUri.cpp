// WebSocketUri: parsing of wss addresses.
#include "platform/net/WebSocketUri.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>

namespace Platform {
namespace {

// Splits a wss address into host, port and request target, and builds the Host header from them.
// Parse gives up at the first thing out of place, cuts the text at the first slash, question mark
// or hash, and takes host and port from the left side and the target from the right. An IPv6 host
// is stored without brackets, which is the form inet_pton accepts; HostHeader puts them back when
// it sees a colon.
bool IsAddress(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool StartsWithScheme(std::string_view text) {
    constexpr std::string_view scheme = "wss://";
    if (text.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

std::string WebSocketUri::HostHeader() const {
    const bool bracket = host.find(':') != std::string::npos;
    return (bracket ? "[" + host + "]" : host) + ":" + port;
}

std::optional<WebSocketUri> WebSocketUri::Parse(std::string_view text) {
    // A server address ends up in the request line and the Host header: refuse anything that could
    // smuggle extra header lines in.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return std::nullopt;
    if (!StartsWithScheme(text)) return std::nullopt;
    text.remove_prefix(6);

    // find_first_of gives npos, the largest value, when there is no path, and min turns that into
    // the full length.
    const std::size_t authorityEnd = std::min(text.find_first_of("/?#"), text.size());
    const std::string_view authority = text.substr(0, authorityEnd);
    std::string_view rest = text.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    WebSocketUri uri;
    std::string_view portText;
    // Brackets are handled first because the colons inside them are not port separators.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:8443" the bracket closes at 4, the host is "::1" and ":8443" is left over.
        uri.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
            if (portText.empty()) return std::nullopt;
        }
        if (uri.host.find(':') == std::string::npos) return std::nullopt;
    } else {
        const std::size_t colon = authority.find(':');
        // Without a colon, substr takes the whole authority. An IPv6 literal without brackets is
        // cut at its first colon and then fails on the empty host or the port digits.
        uri.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return std::nullopt;
        }
    }
    if (uri.host.empty()) return std::nullopt;

    if (portText.empty()) {
        uri.port = "443";
    } else {
        // At most five digits, so stoi cannot overflow before the range check.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            return std::nullopt;
        const int port = std::stoi(std::string(portText));
        if (port < 1 || port > 65535) return std::nullopt;
        // Written back from the number, so "0443" becomes "443".
        uri.port = std::to_string(port);
    }

    // The fragment is dropped, and a query without a path gains a slash: "?a=1" becomes "/?a=1".
    rest = rest.substr(0, std::min(rest.find('#'), rest.size()));
    uri.target = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    uri.hostIsAddress = IsAddress(uri.host);
    return uri;
}

}  // namespace Platform
