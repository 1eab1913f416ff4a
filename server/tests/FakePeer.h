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
    std::string Address() const override { return address; }

    std::vector<std::string> frames;
    bool closed = false;
    std::string address = "127.0.0.1";
};

}  // namespace ServerTesting
