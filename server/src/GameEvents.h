// GameEvents: what the network layer reports to the game logic. Every call arrives on the one game
// thread, so the implementation needs no locks.
#pragma once

#include "HttpResponse.h"
#include "Peer.h"
#include "Router.h"

#include <memory>
#include <string>
#include <string_view>

namespace Server {

class GameEvents {
  public:
    virtual ~GameEvents() = default;
    // A WebSocket connection finished its handshakes.
    virtual void OnOpen(ConnectionId connection, std::shared_ptr<Peer> peer) = 0;
    // One text frame from an open connection.
    virtual void OnFrame(ConnectionId connection, std::string_view frame) = 0;
    // The connection is gone; no frame of it follows.
    virtual void OnClose(ConnectionId connection) = 0;
    // One request on the picture port, answered through respond (at once or later).
    virtual void OnHttp(HttpRequest request, HttpRespond respond) = 0;
    // Called every few milliseconds: timed game steps run here.
    virtual void OnTick() = 0;
};

}  // namespace Server
