// MatchService: matchmaking and running matches — the "matchmaking/*", "game/*" and "lifeline/*"
// requests. Queues are kept per mode (and per category in Category mode); a queue that has waited
// long enough starts its match with bots in the empty seats.
#pragma once

#include "AccountStore.h"
#include "Match.h"
#include "MatchContext.h"
#include "Reply.h"
#include "Request.h"
#include "Router.h"
#include "Timings.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace Server {

class AccountStore;
class QuestionBank;
class Scheduler;
class SessionRegistry;

class MatchService {
  public:
    static constexpr std::uint32_t kFirstBotId = 1'000'000'000;
    struct LifelinePrice {
        const char* stock;
        std::int64_t gems;
    };
    // By lifeline type: 0 Reduce, 1 Survey, 2 Answer, 3 Refresh.
    static constexpr LifelinePrice kLifelines[4] = {
        {"reduces", 30}, {"surveys", 30}, {"skips", 60}, {"retries", 40}};

    MatchService(AccountStore& accounts, SessionRegistry& sessions, Scheduler& scheduler,
                 const QuestionBank& bank, const Timings& timings, std::uint32_t seed);
    void Install(Router& router);

    static int Seats(GameMode mode);
    // The running match the player takes part in, or null.
    Match* MatchOf(std::uint32_t userId);
    bool Queued(std::uint32_t userId) const;
    // A player signed in again: a running match sends what the client needs to go on.
    void SignedIn(std::uint32_t userId);
    // The player's connection closed: a queued player leaves the queue with the ticket back.
    void Disconnected(std::uint32_t userId);

    Reply Queue(const Request& request, const Caller& caller);
    Reply LeaveQueue(const Request& request, const Caller& caller);
    Reply Count(const Request& request, const Caller& caller);
    Reply Categories(const Request& request, const Caller& caller);
    Reply UseLifeline(const Request& request, const Caller& caller);

  private:
    struct QueueEntry {
        std::vector<std::uint32_t> users;
        std::map<std::uint32_t, bool> paid;  // who gave a ticket
        std::int64_t since = 0;
    };
    using QueueKey = std::pair<int, std::int64_t>;  // mode, category (0 outside Category mode)

    // A handler for a request on one match ("game" member), refused unless the caller plays in it.
    using MatchStep = Reply (Match::*)(std::uint32_t);
    void AddMatchRoute(Router& router, const std::string& type, MatchStep step);
    Match* Playing(const Request& request, const Caller& caller);
    void Matchmake();
    // Takes the player out of its queue; the account after a paid ticket came back, or nothing.
    std::optional<Account> Dequeue(std::uint32_t userId);
    void StartMatch(const QueueKey& key, std::vector<QueueEntry> entries);
    void Remove(std::int64_t matchId);
    std::int64_t Now() const;

    AccountStore& accounts;
    SessionRegistry& sessions;
    Scheduler& scheduler;
    const QuestionBank& bank;
    const Timings& timings;
    std::mt19937 random;
    MatchContext context;
    std::map<QueueKey, std::deque<QueueEntry>> queues;
    std::map<std::int64_t, std::shared_ptr<Match>> matches;
    std::map<std::uint32_t, std::int64_t> matchOf;
    std::int64_t nextMatchId = 1;
    bool passScheduled = false;
};

}  // namespace Server
