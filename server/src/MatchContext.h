// MatchContext: what a running match uses of the server — connections, the clock, accounts, the
// question bank, the timings and the random source — all owned by the game strand.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace Server {

class AccountStore;
class QuestionBank;
class Scheduler;
class SessionRegistry;
struct Timings;

enum class GameMode { Battle = 1, Versus = 2, TimeTrial = 3, Category = 4 };

struct MatchContext {
    SessionRegistry& sessions;
    Scheduler& scheduler;
    AccountStore& accounts;
    const QuestionBank& bank;
    const Timings& timings;
    std::mt19937& random;
    std::function<std::int64_t()> now;  // Unix ms
    // Called (through the scheduler, never from inside the match) once a match is over.
    std::function<void(std::int64_t matchId)> onOver;
};

}  // namespace Server
