// BeastWebSocketFactory: makes BeastWebSocketClients that trust the system's CAs plus the one named by
// the "caFile" setting.
#pragma once

#include "platform/net/WebSocketFactory.h"

#include <chrono>

namespace Platform {

class BeastWebSocketFactory final : public WebSocketFactory {
  public:
    explicit BeastWebSocketFactory(
        std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(10000))
        : connectTimeout(connectTimeout) {}

    std::unique_ptr<WebSocketClient> Create(const std::string& uri, WebSocketEvents events) override;

  private:
    std::chrono::milliseconds connectTimeout;
};

}  // namespace Platform
