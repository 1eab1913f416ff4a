// FriendManager: the client's copy of the player's friend list and requests, as the server last sent
// them, and the presence pushes of friends going online or offline. The lists are never changed here
// except by a reload: every change goes to the server and the screens reload on its reply.
// Main thread only.
#pragma once

#include "social/Profile.h"
#include "util/Event.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FriendEntry {
    enum Type : std::int32_t { Friend = 0, Received = 1, Sent = 2 };

    std::int32_t type = Friend;
    std::int64_t id = 0;        // the server's friendship or request record
    std::int64_t playerId = 0;  // the other player
    std::string username;
    bool online = false;  // friends only
};

class FriendManager {
  public:
    // Created on first use, when it also takes the "friend/update" pushes; lives until the process ends.
    static FriendManager& Instance();

    // Reloads both lists, then calls onLoaded. An error reply leaves both lists empty and calls nothing.
    void Load(std::function<void()> onLoaded = {});
    // The lists from a "friend/list" reply's data; false (lists empty) when it holds no lists.
    bool Apply(const nlohmann::ordered_json& data);

    bool IsFriend(const Profile& profile) const;
    bool IsPending(const Profile& profile) const;

    // Friends only, in the server's order.
    std::vector<FriendEntry> friends;
    // Sent requests first, then received ones, each in the server's order.
    std::vector<FriendEntry> requests;

    // A friend came online (true) or went offline; the lists are not changed by it.
    Quarvel::Event<std::int64_t, bool> OnPresence;

  private:
    FriendManager();
};
