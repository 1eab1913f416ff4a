// FakeSocketFactory: WebSocket clients that never touch the network. Each socket the connection makes
// leaves a FakeSocket record behind that outlives the client, so a test can drive its events (also
// those of a socket the connection has since replaced) and read what was sent on it.
#pragma once

#include "platform/net/WebSocketFactory.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

class FakeSocket {
  public:
    FakeSocket(std::string uri, Platform::WebSocketEvents events)
        : uri(std::move(uri)), events(std::move(events)) {}

    // The server side: what the real client would report on its I/O thread.
    void Open(bool handshaken = true);
    void Receive(const std::string& text);
    void Fail(const std::string& message, const std::string& inner = "");
    void PeerClose();

    std::vector<std::string> Sent() const;
    std::size_t SentCount() const;
    bool OpenCalled() const;
    bool Closed() const;  // Close was called or the client was released

    const std::string uri;

  private:
    friend class FakeSocketClient;
    const Platform::WebSocketEvents events;
    mutable std::mutex lock;  // guards everything below
    std::vector<std::string> sent;
    bool openCalled = false;
    bool closed = false;
    bool open = false;
    bool handshaken = false;
};

class FakeSocketFactory final : public Platform::WebSocketFactory {
  public:
    std::unique_ptr<Platform::WebSocketClient> Create(const std::string& uri,
                                                      Platform::WebSocketEvents events) override;

    // Every socket made so far, oldest first.
    std::size_t Count() const;
    std::shared_ptr<FakeSocket> At(std::size_t index) const;
    std::shared_ptr<FakeSocket> Last() const;

  private:
    mutable std::mutex lock;  // guards sockets
    std::vector<std::shared_ptr<FakeSocket>> sockets;
};

}  // namespace Testing
