// MatchService: matchmaking, custom games and running matches — the "matchmaking/*", "game/*" and
// "lifeline/*" requests. Queues are kept per mode (and per category in Category mode); a queue that
// has waited long enough starts its match with bots in the empty seats. A team queues as one entry
// and plays on one side. A custom game waits in its lobby until its host starts it, without bots.
#pragma once

#include "AccountStore.h"
#include "CustomGame.h"
#include "Match.h"
#include "MatchContext.h"
#include "Reply.h"
#include "Request.h"
#include "Router.h"
#include "Timings.h"

#include <cstdint>
#include <deque>
#include <functional>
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
    // The people who take part in the game with this id: the joined players of a lobby or the
    // people still playing a running match; empty when there is no such game.
    std::vector<std::uint32_t> People(std::int64_t game);
    // A player signed in again on a new connection. A running match sends what the client needs to
    // go on: a restarted client (its request counter started over) first learns which match it is
    // in, a reconnected one is sent the current round again.
    void SignedIn(std::uint32_t userId, bool restarted);
    // The player's connection closed: a queued player (and its team) leaves the queue with the
    // tickets back. Lobby places are kept for a reconnection.
    void Disconnected(std::uint32_t userId);

    // Teams, filled in by the team code. partyMembers(user): the whole team (the leader included)
    // when user leads a team, else empty; such a leader queues with the team. partyQueued(leader,
    // queued, by): the team entered the queue (true) or left it (false); `by` is the member whose own
    // request took it out (that one has a reply), 0 when nobody's did. partyMatched(leader): the team
    // was placed in a match.
    std::function<std::vector<std::uint32_t>(std::uint32_t leader)> partyMembers;
    std::function<void(std::uint32_t leader, bool queued, std::uint32_t by)> partyQueued;
    std::function<void(std::uint32_t leader)> partyMatched;
    // Takes the player, and its whole team, out of the queue with the tickets back (a team that
    // changed while queued).
    void TakeOutOfQueue(std::uint32_t userId) { Dequeue(userId, false); }

    Reply Queue(const Request& request, const Caller& caller);
    Reply LeaveQueue(const Request& request, const Caller& caller);
    Reply Count(const Request& request, const Caller& caller);
    Reply Categories(const Request& request, const Caller& caller);
    Reply Create(const Request& request, const Caller& caller);
    Reply Invite(const Request& request, const Caller& caller);
    Reply Kick(const Request& request, const Caller& caller);
    Reply Start(const Request& request, const Caller& caller);
    Reply UseLifeline(const Request& request, const Caller& caller);

  private:
    struct QueueEntry {
        std::vector<std::uint32_t> users;
        std::map<std::uint32_t, bool> paid;  // who gave a ticket
        std::int64_t since = 0;
        std::uint32_t leader = 0;  // a team's leader, 0 for a lone player
    };
    using QueueKey = std::pair<int, std::int64_t>;  // mode, category (0 outside Category mode)

    // A handler for a request on one match ("game" member), refused unless the caller plays in it.
    using MatchStep = Reply (Match::*)(std::uint32_t);
    void AddMatchRoute(Router& router, const std::string& type, MatchStep step);
    Match* Playing(const Request& request, const Caller& caller);
    // Reads "mode" (1 to 4) and, in Category mode, "category"; the error reply when they are unusable.
    std::optional<Reply> ReadMode(const Request& request, const std::string& badMode, GameMode& mode,
                                  std::int64_t& category) const;
    void Matchmake();
    // Takes the player out of its queue; the account after a paid ticket came back, or nothing.
    // byRequest: the player asked to leave (and gets a reply).
    std::optional<Account> Dequeue(std::uint32_t userId, bool byRequest);
    void StartMatch(const QueueKey& key, std::vector<QueueEntry> entries);
    void Remove(std::int64_t matchId);
    // Takes a ticket from each player (members play free), noting who paid and the counts left.
    // False, with nothing taken, when someone has none: that player is in shortOf.
    bool TakeTickets(const std::vector<std::uint32_t>& users, std::map<std::uint32_t, bool>& paid,
                     std::map<std::uint32_t, std::int64_t>& tickets, std::uint32_t& shortOf);

    // Lobbies.
    CustomGame* LobbyOf(const Request& request);
    void LeaveLobby(std::uint32_t userId);
    // Takes userId out of the lobby and tells the rest (type: "leave" or "kick").
    void RemoveFromLobby(CustomGame& lobby, std::uint32_t userId, const std::string& type);
    // The "game/invite" data of an invitation into the lobby.
    Json InviteData(const CustomGame& lobby, const std::string& sender) const;
    // Tells a client that started over of the lobby it joined, or else of its newest invitation.
    void ResendLobby(std::uint32_t userId);
    void TellLobby(const CustomGame& lobby, const std::string& type, std::uint32_t player,
                   std::uint32_t except = 0);
    void WatchIdle(std::int64_t lobbyId, std::int64_t at);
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
    std::map<std::int64_t, CustomGame> lobbies;
    std::map<std::uint32_t, std::int64_t> lobbyOf;  // joined players only
    std::int64_t nextMatchId = 1;
    bool passScheduled = false;
};

}  // namespace Server
