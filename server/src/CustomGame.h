// CustomGame: a private game in its lobby, from "game/create" until the host starts it — the host,
// the players invited and who of them has joined. It only keeps the list; MatchService checks the
// requests and sends the pushes.
#pragma once

#include "Json.h"
#include "MatchContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Server {

struct LobbyMember {
    std::uint32_t id = 0;
    std::string handle;
    bool joined = false;  // false while the invitation is open
};

class CustomGame {
  public:
    CustomGame(std::int64_t id, GameMode mode, std::int64_t category, std::uint32_t host,
               std::string hostHandle);

    std::int64_t Id() const { return id; }
    GameMode Mode() const { return mode; }
    std::int64_t Category() const { return category; }
    std::uint32_t Host() const { return host; }
    const std::vector<LobbyMember>& Members() const { return members; }
    const LobbyMember* Find(std::uint32_t userId) const;
    bool Joined(std::uint32_t userId) const;
    std::vector<std::uint32_t> JoinedIds() const;

    // Adds an open invitation; false when the player is in the lobby already.
    bool Invite(std::uint32_t userId, std::string handle);
    // Accepts the player's invitation; false when there is none.
    bool Join(std::uint32_t userId);
    // Takes the player out. When the host goes, the longest-joined player becomes the host;
    // false when nobody joined is left (the lobby is over).
    bool Remove(std::uint32_t userId);

    // The "game/load" data: mode, category (Category mode), players with host and joined marks.
    Json Load() const;

    std::int64_t lastChange = 0;  // Unix ms of the last change, for closing idle lobbies
    std::uint64_t idleWatch = 0;  // the scheduled idle check, cancelled when the lobby closes sooner

  private:
    const std::int64_t id;
    const GameMode mode;
    const std::int64_t category;
    std::uint32_t host;
    std::vector<LobbyMember> members;  // the host first, then in order of invitation
};

}  // namespace Server
