// WebSocketClient: one secure WebSocket connection carrying text frames. The server link talks to this
// interface only, so unit tests put a fake in its place.
#pragma once

#include <string>

namespace Platform {

class WebSocketClient {
  public:
    virtual ~WebSocketClient() = default;

    // Starts connecting; returns at once. The outcome arrives as onOpen or onError.
    virtual void Open() = 0;
    // Closes the connection and silences every event from now on. Never blocks, so it is safe from any
    // thread, inside an event too. Closing twice, or before Open, is harmless.
    virtual void Close() = 0;
    // Queues one text frame. Safe from any thread; frames go out in the order they were queued.
    virtual void Send(std::string text) = 0;

    virtual bool IsOpen() const = 0;
    virtual bool IsHandshaken() const = 0;
};

}  // namespace Platform
