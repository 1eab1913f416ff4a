// PlayWithFriend: the ways of the setup windows into a match with a chosen friend. In Battle the
// player forms a team with the friend (who then queues with the player); in Versus, Time Trial and
// category games the player creates a private game and invites the friend into its lobby. A player
// still in a team (or, for Battle, in a game) is asked to leave it first. Each step goes on only
// on the server's yes; a refusal ends the flow where it is and is logged (a game created before a
// refused invitation stays the player's game). Main thread only.
#pragma once

#include "match/GameMember.h"
#include "social/Profile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PlayWithFriend {
  public:
    static constexpr float fadeTime = 0.5f;
    using Chosen = std::function<void(std::shared_ptr<Profile>)>;

    // The player's team, which the team code (built on this folder) fills in when it starts. Empty
    // members read as "no team".
    struct TeamLinks {
        std::function<std::int64_t()> teamId;    // -1 without a team
        std::function<bool()> leader;            // the player leads the team
        std::function<void()> clear;             // no team any more
        std::function<void(std::int64_t)> lead;  // the player made the team with this id
        // Loads the team's members and calls back with their number (none when the server knows no
        // team).
        std::function<void(std::function<void(std::optional<std::size_t>)>)> countMembers;
    };
    static TeamLinks& Team();
    static std::int64_t TeamId();
    static bool HasTeam() { return TeamId() != -1; }

    // Fills the online-friend picker and shows it over the screen; the choice closes it and calls
    // `chosen` with the friend's profile.
    static void PickFriend(Chosen chosen);

    // Battle: a new team with the friend invited, then "Team" in place of every other window.
    static void CreateTeam(std::shared_ptr<Profile> friendProfile);
    // Versus, Time Trial, Category (with its category): a custom game with the friend invited,
    // then the lobby "GameView" in place of every other window.
    static void CreateGame(GameMode mode, std::shared_ptr<Profile> friendProfile,
                           std::optional<std::int32_t> category = std::nullopt);

    // Asks a player in a team whether to leave it; on "Yes" and the server's "party/left" the team
    // is cleared and `then` runs. Without a team `then` runs at once.
    static void LeaveTeamFirst(std::function<void()> then);
    // The same for a player in a game ("game/leave", "game/left").
    static void LeaveGameFirst(std::function<void()> then);
};
