// WebSocketEvents: what a WebSocket client reports, given to it when it is created. Every event runs on
// the client's own I/O thread; none of them arrives after the client was closed.
#pragma once

#include <functional>
#include <string>

namespace Platform {

struct WebSocketEvents {
    // The TLS and WebSocket handshakes completed; frames can flow.
    std::function<void()> onOpen;
    // Opening failed or an open connection broke. `message` says what failed, `inner` why (may be empty).
    std::function<void(const std::string& message, const std::string& inner)> onError;
    // The peer closed the connection with a close frame.
    std::function<void()> onClose;
    // One text frame arrived.
    std::function<void(const std::string& text)> onMessage;
};

}  // namespace Platform
