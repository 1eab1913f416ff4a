// TeamManager: what the client knows of the player's team (the server's "party"): its id and the
// player's role in it, loaded member lists, and the server's team notices: invitations, changes of
// the members, the team's place in the matchmaking queue and teammates' answers during a Battle
// question. One instance for the process, created on first use; it registers its push handlers then.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quarvel::API {
struct APIResponse;
}

enum class TeamRole : std::int32_t { Leader = 0, Member = 1 };

struct TeamMember {
    std::int64_t userId = 0;
    std::string name;
    TeamRole role = TeamRole::Member;
    bool accepted = false;
};

class TeamManager {
  public:
    static constexpr float fadeTime = 0.5f;
    using Loaded = std::function<void(std::optional<std::vector<TeamMember>>)>;

    static TeamManager& Instance();

    bool HasTeam() const { return teamId != -1; }
    std::int64_t TeamId() const { return teamId; }
    // Asks for the current team's members; a refusal leaves the player without a team (no list).
    void Load(Loaded onLoaded);
    // No team any more; the menu's return-to-game button goes with it unless the player is in a game.
    void ClearTeam();

    // The members of a "party/loaded" reply's "players", in the server's order; rows that are not
    // objects with a whole-number id are left out.
    static std::vector<TeamMember> ReadMembers(const Quarvel::API::APIResponse& reply);
    // Leaders first, keeping the server's order within each role.
    static void SortByRole(std::vector<TeamMember>& members);

    std::int64_t teamId = -1;
    TeamRole role = TeamRole::Leader;  // known after a load that lists the signed-in player

  private:
    TeamManager();
    void OnInvite(const Quarvel::API::APIResponse& push);
    void OnUpdate(const Quarvel::API::APIResponse& push);
    void OnAnswer(const Quarvel::API::APIResponse& push);
};
