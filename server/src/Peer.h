// Peer: the game logic's handle on one open connection. Safe to call from the game strand at any
// time, also after the connection has gone (the call then does nothing).
#pragma once

#include <string>

namespace Server {

class Peer {
  public:
    virtual ~Peer() = default;
    // Queues one text frame. The frames of one turn of the game thread leave together when it ends.
    virtual void Send(std::string frame) = 0;
    // Closes the connection once the frames queued before have been sent.
    virtual void Close() = 0;
    // The peer's network address, as text; fixed for the connection's life.
    virtual std::string Address() const = 0;
};

}  // namespace Server
