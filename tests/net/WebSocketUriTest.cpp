// Splitting server addresses, and refusing the ones the connection cannot or must not use.
#include "platform/net/WebSocketUri.h"

#include <gtest/gtest.h>

using Platform::WebSocketUri;

namespace {

// Parses addresses and checks each part. The scheme matches in any case, a missing port becomes
// 443, a missing path becomes "/", and a fragment is dropped. IPv6 brackets are stripped from host
// but return in HostHeader, which names the port even when it is 443.
TEST(WebSocketUri, SplitsUsableAddresses) {
    struct Case {
        const char* text;
        const char* host;
        const char* port;
        const char* target;
        bool isAddress;
        const char* hostHeader;
    };
    const Case cases[] = {
        {"wss://localhost:9443", "localhost", "9443", "/", false, "localhost:9443"},
        {"WSS://game.example/socket?v=2#top", "game.example", "443", "/socket?v=2", false,
         "game.example:443"},
        {"wss://127.0.0.1:9443/", "127.0.0.1", "9443", "/", true, "127.0.0.1:9443"},
        {"wss://[::1]:9443/ws", "::1", "9443", "/ws", true, "[::1]:9443"},
        {"wss://host?x=1", "host", "443", "/?x=1", false, "host:443"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto uri = WebSocketUri::Parse(c.text);
        ASSERT_TRUE(uri);
        EXPECT_EQ(uri->host, c.host);
        EXPECT_EQ(uri->port, c.port);
        EXPECT_EQ(uri->target, c.target);
        EXPECT_EQ(uri->hostIsAddress, c.isAddress);
        EXPECT_EQ(uri->HostHeader(), c.hostHeader);
    }
}

// Ports must be 1 to 65535, so 0 and 65536 mark both edges, and a colon with no digits is refused
// although leaving out the port is fine. Spaces and line breaks are refused because the target
// becomes part of the HTTP request, where they would end it early or start another header.
TEST(WebSocketUri, RefusesOtherSchemesCredentialsBadPortsAndHeaderInjection) {
    for (const char* text :
         {"ws://localhost:9443", "https://localhost", "localhost:9443", "wss://", "wss://:9443",
          "wss://user:pw@host", "wss://host:0", "wss://host:65536", "wss://host:12a",
          "wss://host:", "wss://[::1", "wss://[::1]x", "wss://host/a b", "wss://host/\r\nX-Evil: 1", ""})
        EXPECT_FALSE(WebSocketUri::Parse(text)) << text;
}

}  // namespace
