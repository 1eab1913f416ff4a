// CustomGame: the member list of one lobby.
#include "CustomGame.h"

#include <algorithm>

namespace Server {

// Keeps one ordered list in which joined players stand before open invitations. The constructor
// seeds it with the host, already joined; Invite appends, Join moves a member to the end of the
// joined block, and Remove takes the next host from the front. Host choice therefore depends on
// the order that Join maintains.
CustomGame::CustomGame(std::int64_t id, GameMode mode, std::int64_t category, std::uint32_t host,
                       std::string hostHandle)
    : id(id), mode(mode), category(category), host(host) {
    members.push_back({host, std::move(hostHandle), true});
}

// The pointer leads into the vector, so it must not be kept across Invite, Join or Remove.
const LobbyMember* CustomGame::Find(std::uint32_t userId) const {
    const auto found =
        std::find_if(members.begin(), members.end(), [userId](const auto& m) { return m.id == userId; });
    return found == members.end() ? nullptr : &*found;
}

bool CustomGame::Joined(std::uint32_t userId) const {
    const LobbyMember* member = Find(userId);
    return member && member->joined;
}

std::vector<std::uint32_t> CustomGame::JoinedIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& member : members)
        if (member.joined) ids.push_back(member.id);
    return ids;
}

bool CustomGame::Invite(std::uint32_t userId, std::string handle) {
    if (Find(userId)) return false;
    members.push_back({userId, std::move(handle), false});
    return true;
}

bool CustomGame::Join(std::uint32_t userId) {
    const auto found =
        std::find_if(members.begin(), members.end(), [userId](const auto& m) { return m.id == userId; });
    if (found == members.end()) return false;
    // Joining again succeeds and leaves the player's place unchanged.
    if (!found->joined) {
        // Joined players come before open invitations, in the order they joined.
        LobbyMember member = *found;
        member.joined = true;
        // The member was copied first because erase invalidates found. With A joined and B and C
        // open, C joining gives A, C, B.
        members.erase(found);
        const auto firstOpen =
            std::find_if(members.begin(), members.end(), [](const auto& m) { return !m.joined; });
        members.insert(firstOpen, std::move(member));
    }
    return true;
}

bool CustomGame::Remove(std::uint32_t userId) {
    std::erase_if(members, [userId](const auto& m) { return m.id == userId; });
    // The search runs after the erase, so a leaving host cannot be chosen again. The first joined
    // member has been in longest; open invitations alone do not keep the lobby alive.
    const auto next = std::find_if(members.begin(), members.end(), [](const auto& m) { return m.joined; });
    if (next == members.end()) return false;
    if (userId == host) host = next->id;
    return true;
}

Json CustomGame::Load() const {
    Json data = {{"mode", static_cast<int>(mode)}};
    if (mode == GameMode::Category) data["category"] = category;
    Json players = Json::array();
    for (const auto& member : members)
        players.push_back({{"id", member.id},
                           {"handle", member.handle},
                           {"host", member.id == host},
                           {"joined", member.joined},
                           {"score", 0},
                           {"bot", false}});
    // Counts open invitations too, and must be read before players is moved from.
    data["playerCount"] = players.size();
    data["players"] = std::move(players);
    return data;
}

}  // namespace Server
