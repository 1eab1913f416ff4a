// BeastWebSocketFactory: reads the trust settings for each new connection.
#include "platform/net/BeastWebSocketFactory.h"

#include "platform/core/Settings.h"
#include "platform/net/BeastWebSocketClient.h"

namespace Platform {

// Takes a fresh copy of the options on each call, so a changed "caFile" setting reaches only the
// clients made afterwards.
std::unique_ptr<WebSocketClient> BeastWebSocketFactory::Create(const std::string& uri,
                                                               WebSocketEvents events) {
    BeastWebSocketClient::Options options;
    options.caFile = Settings::Instance().GetString("caFile");
    // The bound given to the factory's constructor replaces the default in Options for every
    // client made here.
    options.connectTimeout = connectTimeout;
    return std::make_unique<BeastWebSocketClient>(uri, std::move(events), std::move(options));
}

}  // namespace Platform
