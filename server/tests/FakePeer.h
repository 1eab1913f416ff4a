// FakePeer: a Peer that records what the game logic sends, for tests without sockets.
#pragma once

#include "Peer.h"

#include <string>
#include <vector>

namespace ServerTesting {

class FakePeer final : public Server::Peer {
  public:
    void Send(std::string frame) override { frames.push_back(std::move(frame)); }
    void Close() override { closed = true; }

    std::vector<std::string> frames;
    bool closed = false;
};

}  // namespace ServerTesting
