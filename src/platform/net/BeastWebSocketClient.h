// BeastWebSocketClient: the real secure WebSocket, TLS 1.2 with chain and host-name verification, text
// frames, and an I/O thread of its own. Beast and Asio stay inside its .cpp.
#pragma once

#include "platform/net/WebSocketClient.h"
#include "platform/net/WebSocketEvents.h"

#include <chrono>
#include <memory>
#include <string>

namespace Platform {

class BeastWebSocketClient final : public WebSocketClient {
  public:
    struct Options {
        // A PEM file of extra trusted CAs on top of the system's (the development server's CA). Empty: none.
        std::string caFile;
        // Bound on resolving, connecting and both handshakes together.
        std::chrono::milliseconds connectTimeout{10000};
    };

    BeastWebSocketClient(std::string uri, WebSocketEvents events, Options options);
    // Closes without waiting; the I/O thread winds down on its own.
    ~BeastWebSocketClient() override;

    void Open() override;
    void Close() override;
    void Send(std::string text) override;
    bool IsOpen() const override;
    bool IsHandshaken() const override;

  private:
    struct Session;
    std::shared_ptr<Session> session;
};

}  // namespace Platform
