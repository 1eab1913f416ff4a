// The match's records shared by the controller and the match screens: modes, roles, members.
#pragma once

#include <cstdint>
#include <string>

enum class GameMode : std::int32_t { None = 0, Battle = 1, Versus = 2, TimeTrial = 3, Category = 4 };
enum class Role : std::int32_t { Host = 0, Player = 1 };

// The mode's name in log lines ("Battle", "Time Trial", ...; "None" for any other value).
const char* GameModeName(GameMode mode);

// One member of a match.
struct GameMember {
    Role role = Role::Player;
    std::int64_t userId = 0;
    std::string name;
    bool joined = false;
    bool bot = false;
};
