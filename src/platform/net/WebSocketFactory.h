// WebSocketFactory: makes the WebSocket clients the server link connects with; tests replace it.
#pragma once

#include "platform/net/WebSocketClient.h"
#include "platform/net/WebSocketEvents.h"

#include <memory>
#include <string>

namespace Platform {

class WebSocketFactory {
  public:
    virtual ~WebSocketFactory() = default;

    // A client for `uri` (wss://host:port/path) that has not started connecting yet.
    virtual std::unique_ptr<WebSocketClient> Create(const std::string& uri, WebSocketEvents events) = 0;
};

}  // namespace Platform
