// MatchService: queues, match creation with bots, and the per-match request handlers.
#include "MatchService.h"

#include "AccountStore.h"
#include "QuestionBank.h"
#include "Scheduler.h"
#include "SessionRegistry.h"
#include "Tickets.h"
#include "UtcTime.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <array>

namespace Server {
namespace {

// Takes people from a request to a running match by two roads. On the first, queue entries wait
// per mode and category until a scheduled pass seats them and fills the free seats with bots; on
// the second, a custom lobby gathers invited players until its host starts it. Both draw their ids
// from one counter and end in the same match table, where later requests find their match by id
// and membership. Tickets are taken when queueing or when the host starts, and a queue entry that
// leaves gets them back. A finished match is removed through the context's callback.
constexpr std::array<const char*, 24> kBotHandles = {
    "QuizWhiz",   "TriviaTed",  "Brainy_Bea", "FactFinder", "Know.It.Al", "Sage_Sam",
    "PuzzlePia",  "CleverCole", "Noodle_Nia", "MindMarco",  "Ponder.Pat", "SmartSasha",
    "Riddle_Rae", "Genius_Gus", "WiseWren",   "Buzz_Bo",    "Curio.Cat",  "Lexi_Lore",
    "Max_Facts",  "OwlOllie",   "Scholar_Sy", "Think_Tia",  "Query_Quin", "Atlas_Ada"};

}  // namespace

// The context handed to matches refers to this object's own random source, and its last callback
// captures this object. Matches keep a reference to that context, so the service has to outlive
// them.
MatchService::MatchService(AccountStore& accounts, SessionRegistry& sessions, Scheduler& scheduler,
                           const QuestionBank& bank, const Timings& timings, std::uint32_t seed)
    : accounts(accounts),
      sessions(sessions),
      scheduler(scheduler),
      bank(bank),
      timings(timings),
      random(seed),
      context{sessions,
              scheduler,
              accounts,
              bank,
              timings,
              random,
              [] { return Platform::Time::Instance().UnixMillis(); },
              [this](std::int64_t id) { Remove(id); }} {}

std::int64_t MatchService::Now() const {
    return Platform::Time::Instance().UnixMillis();
}

// One number serves several purposes: the largest party that may queue, the size a queued match is
// filled to with bots, and the cap on a lobby's members.
int MatchService::Seats(GameMode mode) {
    switch (mode) {
        case GameMode::Battle:
            return 10;
        case GameMode::Category:
            return 6;
        case GameMode::Versus:
        case GameMode::TimeTrial:
            return 4;
    }
    // Reached only by a value outside the enum. ReadMode lets just 1 to 4 through, so a mode read
    // from a request matches a case above.
    return 4;
}

// Each route is registered for signed-in callers, and the handlers rely on that: they dereference
// caller.userId without checking it.
void MatchService::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("matchmaking/queue", Access::SignedIn, std::bind(&MatchService::Queue, this, _1, _2));
    router.Add("matchmaking/leave", Access::SignedIn, std::bind(&MatchService::LeaveQueue, this, _1, _2));
    router.Add("matchmaking/count", Access::SignedIn, std::bind(&MatchService::Count, this, _1, _2));
    router.Add("game/categories", Access::SignedIn, std::bind(&MatchService::Categories, this, _1, _2));
    router.Add("lifeline/use", Access::SignedIn, std::bind(&MatchService::UseLifeline, this, _1, _2));
    router.Add("game/create", Access::SignedIn, std::bind(&MatchService::Create, this, _1, _2));
    router.Add("game/invite", Access::SignedIn, std::bind(&MatchService::Invite, this, _1, _2));
    router.Add("game/kick", Access::SignedIn, std::bind(&MatchService::Kick, this, _1, _2));
    router.Add("game/start", Access::SignedIn, std::bind(&MatchService::Start, this, _1, _2));
    // These four steps need nothing but the caller's id, so they share one wrapper. Answer carries
    // an extra value and gets its own handler below.
    AddMatchRoute(router, "game/ready", &Match::Ready);
    AddMatchRoute(router, "game/skip", &Match::Skip);
    AddMatchRoute(router, "game/revive", &Match::Revive);
    AddMatchRoute(router, "game/ad/finished", &Match::AdFinished);
    // Serves lobbies and running matches alike. A custom match keeps its lobby's id, so the same
    // game number first finds the lobby and, once the host has started it, the match.
    router.Add("game/join", Access::SignedIn, [this](const Request& request, const Caller& caller) {
        const std::uint32_t userId = *caller.userId;
        CustomGame* lobby = LobbyOf(request);
        if (!lobby) {
            Match* match = Playing(request, caller);
            return match ? match->Join(userId) : Reply::Error("game/invalid");
        }
        // Membership begins with an invitation, or with creating the lobby, so someone who merely
        // knows the id is refused here.
        if (!lobby->Find(userId)) return Reply::Error("game/invalid");
        // Joining twice is answered as a success and changes nothing: no second push goes to the
        // others and the idle time is not extended.
        if (lobby->Joined(userId)) return Reply::Ok("game/joined", {{"gameId", lobby->Id()}});
        if (MatchOf(userId)) return Reply::Error("error/ingame");
        if (Queued(userId)) return Reply::Error("matchmaking/already");
        if (static_cast<int>(lobby->JoinedIds().size()) >= Seats(lobby->Mode()))
            return Reply::Error("game/full");
        // The old lobby is left only after every check has passed, so a refused join costs the
        // player nothing. It has to happen before lobbyOf is overwritten, because LeaveLobby finds
        // the old lobby through that entry.
        LeaveLobby(userId);
        lobby->Join(userId);
        lobby->lastChange = Now();
        lobbyOf[userId] = lobby->Id();
        TellLobby(*lobby, "join", userId, userId);
        return Reply::Ok("game/joined", {{"gameId", lobby->Id()}});
    });
    router.Add("game/leave", Access::SignedIn, [this](const Request& request, const Caller& caller) {
        CustomGame* lobby = LobbyOf(request);
        if (!lobby) {
            Match* match = Playing(request, caller);
            return match ? match->Leave(*caller.userId) : Reply::Error("game/invalid");
        }
        // Leaving a lobby, or declining its invitation.
        if (!lobby->Find(*caller.userId)) return Reply::Error("game/invalid");
        // The lobby may be erased by this call, so it must not be used afterwards.
        RemoveFromLobby(*lobby, *caller.userId, "leave");
        return Reply::Ok("game/left");
    });
    // An invited player may load the lobby before joining, since Find also knows open invitations.
    router.Add("game/load", Access::SignedIn, [this](const Request& request, const Caller& caller) {
        if (CustomGame* lobby = LobbyOf(request))
            return lobby->Find(*caller.userId) ? Reply::Ok("game/loaded", lobby->Load())
                                               : Reply::Error("game/invalid");
        Match* match = Playing(request, caller);
        return match ? match->Load(*caller.userId) : Reply::Error("game/invalid");
    });
    router.Add("lifeline/survey", Access::SignedIn, [this](const Request& request, const Caller& caller) {
        Match* match = Playing(request, caller);
        return match ? match->Survey(*caller.userId) : Reply::Error("game/invalid");
    });
    router.Add("game/answer", Access::SignedIn, [this](const Request& request, const Caller& caller) {
        const std::int64_t answer = request.Integer("answer");
        Match* match = Playing(request, caller);
        return match ? match->Answer(*caller.userId, answer) : Reply::Error("game/invalid");
    });
}

void MatchService::AddMatchRoute(Router& router, const std::string& type, MatchStep step) {
    router.Add(type, Access::SignedIn, [this, step](const Request& request, const Caller& caller) {
        Match* match = Playing(request, caller);
        return match ? (match->*step)(*caller.userId) : Reply::Error("game/invalid");
    });
}

// Gives null both for an unknown game and for one the caller no longer takes part in, so handlers
// answer the two cases alike. The pointer is borrowed from the match table and is meant for the
// current request only.
Match* MatchService::Playing(const Request& request, const Caller& caller) {
    const std::int64_t game = request.Integer("game");
    const auto found = matches.find(game);
    if (found == matches.end() || !found->second->Has(*caller.userId)) return nullptr;
    return found->second.get();
}

// Finds the match a player is tied to. A player who left or was eliminated keeps an entry in
// matchOf while the match runs on; the first lookup after that drops the entry and reports the
// player as free, so they can queue again at once.
Match* MatchService::MatchOf(std::uint32_t userId) {
    const auto found = matchOf.find(userId);
    if (found == matchOf.end()) return nullptr;
    const auto match = matches.find(found->second);
    if (match == matches.end() || !match->second->Has(userId)) {
        matchOf.erase(found);
        return nullptr;
    }
    return match->second.get();
}

// Looks through each entry's whole user list, so a party member counts as queued even when
// somebody else did the queueing.
bool MatchService::Queued(std::uint32_t userId) const {
    for (const auto& [key, entries] : queues)
        for (const auto& entry : entries)
            if (std::find(entry.users.begin(), entry.users.end(), userId) != entry.users.end()) return true;
    return false;
}

// For a lobby these are the joined members, without open invitations. For a match, matchOf may
// still list people who are out, so each is checked against the match itself. An unknown game
// gives an empty list.
std::vector<std::uint32_t> MatchService::People(std::int64_t game) {
    if (const auto lobby = lobbies.find(game); lobby != lobbies.end()) return lobby->second.JoinedIds();
    const auto match = matches.find(game);
    if (match == matches.end()) return {};
    std::vector<std::uint32_t> people;
    for (const auto& [userId, matchId] : matchOf)
        if (matchId == game && match->second->Has(userId)) people.push_back(userId);
    return people;
}

// A match takes precedence over a lobby: somebody who is in one gets only the match's state, even
// if an invitation is open elsewhere.
void MatchService::SignedIn(std::uint32_t userId, bool restarted) {
    if (Match* match = MatchOf(userId)) {
        match->Resend(userId, restarted);
        return;
    }
    // A client that started over knows nothing of the lobby it waits in or was invited to; one that
    // only reconnected still holds its game and loads the lobby itself.
    if (restarted) ResendLobby(userId);
}

// Shared by a new invitation and a repeated one, so both carry the same fields. The category is
// present only in Category mode.
Json MatchService::InviteData(const CustomGame& lobby, const std::string& sender) const {
    Json data = {{"gameId", lobby.Id()}, {"sender", sender}, {"mode", static_cast<int>(lobby.Mode())}};
    if (lobby.Mode() == GameMode::Category) data["category"] = lobby.Category();
    return data;
}

// A lobby the player has joined comes before invitations, and at most one push is sent.
void MatchService::ResendLobby(std::uint32_t userId) {
    if (const auto joined = lobbyOf.find(userId); joined != lobbyOf.end()) {
        const auto lobby = lobbies.find(joined->second);
        if (lobby == lobbies.end()) return;
        // The update names the game, so the client takes it as its current one again.
        const CustomGame& game = lobby->second;
        Json data = {{"type", "resume"},
                     {"player", userId},
                     {"game", game.Id()},
                     {"mode", static_cast<int>(game.Mode())}};
        if (game.Mode() == GameMode::Category) data["category"] = game.Category();
        sessions.SendToUser(userId, PushFrame("game/update", data));
        return;
    }
    // The newest open invitation again, in the host's name: the one who sent it is not kept.
    const CustomGame* invited = nullptr;
    // Later hits overwrite earlier ones, so the last lobby in the map's order wins.
    for (const auto& [id, lobby] : lobbies)
        if (lobby.Find(userId) && !lobby.Joined(userId)) invited = &lobby;
    if (!invited) return;
    const auto host = accounts.Find(invited->Host());
    // The sender falls back to an empty handle when the host's account is not found; the
    // invitation is still sent.
    sessions.SendToUser(userId,
                        PushFrame("game/invite", InviteData(*invited, host ? host->handle : std::string())));
}

// Charges all of the users or none. Tickets are first taken from copies of the accounts, and only
// when each copy could pay are the new counts stored. If the third of three players is short, the
// first two copies are dropped, shortOf names the third and no stored count has changed. A missing
// account is reported the same way.
bool MatchService::TakeTickets(const std::vector<std::uint32_t>& users, std::map<std::uint32_t, bool>& paid,
                               std::map<std::uint32_t, std::int64_t>& tickets, std::uint32_t& shortOf) {
    const std::int64_t now = Now();
    std::vector<Account> charged;
    for (const auto userId : users) {
        auto account = accounts.Find(userId);
        if (!account || !Tickets::Take(*account, now)) {
            shortOf = userId;
            return false;
        }
        charged.push_back(*account);
    }
    for (const auto& account : charged) {
        // Members are marked as not having paid, so Dequeue does not hand them a ticket back.
        paid[account.id] = !Tickets::Member(account, now);
        tickets[account.id] = account.tickets;
        accounts.SetTickets(account.id, account.tickets, account.lastTicket);
    }
    return true;
}

// An empty result means the mode was accepted and the outputs are filled; otherwise the reply is
// the refusal to send. The caller supplies the error for a bad mode, because queueing and creating
// a game name it differently.
std::optional<Reply> MatchService::ReadMode(const Request& request, const std::string& badMode,
                                            GameMode& mode, std::int64_t& category) const {
    const std::int64_t modeNumber = request.Integer("mode");
    // The range is checked on the wide integer before the cast, so no value outside the enum
    // becomes a GameMode.
    if (modeNumber < 1 || modeNumber > 4) return Reply::Error(badMode);
    mode = static_cast<GameMode>(modeNumber);
    // Other modes use category 0 whatever the request says, so all their players meet under one
    // queue key, such as {1, 0} for Battle.
    category = 0;
    if (mode == GameMode::Category) {
        category = request.Integer("category");
        if (!bank.Category(category)) return Reply::Error("category/invalid");
    }
    if (bank.Empty()) return Reply::Error("game/unavailable");
    return std::nullopt;
}

// All refusals that depend on the party or its whereabouts come before the tickets are taken, and
// lobbies are left only after payment. A refused request therefore leaves everybody where they
// were.
Reply MatchService::Queue(const Request& request, const Caller& caller) {
    GameMode mode{};
    std::int64_t category = 0;
    if (auto refused = ReadMode(request, "matchmaking/mode", mode, category)) return *refused;
    const std::uint32_t userId = *caller.userId;
    QueueEntry entry;
    if (partyMembers) entry.users = partyMembers(userId);
    // Leader is the player who queued the party and stays 0 for somebody alone. The other branch
    // also covers an empty list, so an entry always holds at least the caller.
    if (entry.users.size() > 1)
        entry.leader = userId;
    else
        entry.users = {userId};
    // Versus has four seats but takes at most two people per entry: a party of three would fit the
    // seats and is still refused.
    if (entry.users.size() > static_cast<std::size_t>(Seats(mode)) ||
        (mode == GameMode::Versus && entry.users.size() > 2))
        return Reply::Error("party/size");
    // Each member is checked, not just the caller, and the error names the one who is in the way.
    for (const auto user : entry.users) {
        if (MatchOf(user)) return Reply::Error("error/ingame", {{"player", user}});
        if (Queued(user)) return Reply::Error("matchmaking/already", {{"player", user}});
    }
    std::map<std::uint32_t, std::int64_t> tickets;
    std::uint32_t shortOf = 0;
    if (!TakeTickets(entry.users, entry.paid, tickets, shortOf))
        return Reply::Error("insufficient/tickets", {{"player", shortOf}});
    for (const auto user : entry.users) LeaveLobby(user);
    // Read again after paying, so the reply shows the ticket count and time as they were stored.
    const auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/invalid");

    entry.since = Now();
    Platform::Log::Info("Player {} queued for mode {} (category {}) with {} people", userId,
                        static_cast<int>(mode), category, entry.users.size());
    // Copied because the next line moves the entry away.
    const std::uint32_t leader = entry.leader;
    queues[{static_cast<int>(mode), category}].push_back(std::move(entry));
    if (leader != 0 && partyQueued) partyQueued(leader, true, userId);
    Matchmake();
    return Reply::Ok("matchmaking/queued",
                     {{"tickets", account->tickets}, {"lastTicket", UtcTime::Format(account->lastTicket)}});
}

// Takes out the whole entry that holds the user and returns the user's account after any refund,
// or nothing when the user was not queued. An entry already moved into a match is no longer in a
// queue, so its tickets are not given back here.
std::optional<Account> MatchService::Dequeue(std::uint32_t userId, bool byRequest) {
    for (auto& [key, entries] : queues) {
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (std::find(entry->users.begin(), entry->users.end(), userId) == entry->users.end()) continue;
            // A team leaves together: one member going takes the whole team out.
            std::optional<Account> caller;
            for (const auto user : entry->users) {
                auto account = accounts.Find(user);
                // Only those who were charged on queueing are refunded, each on a freshly read
                // account, so changes made during the wait are kept.
                if (account && entry->paid[user]) {
                    Tickets::GiveBack(*account);
                    accounts.SetTickets(user, account->tickets, account->lastTicket);
                }
                if (user == userId) caller = account;
            }
            // Saved before the erase, which destroys the entry. The function returns right after,
            // so the invalidated iterator is not used again.
            const std::uint32_t leader = entry->leader;
            entries.erase(entry);
            Platform::Log::Info("Player {} left the queue", userId);
            // The listener gets the id of the player who asked to leave, or 0 when the entry went
            // because of a disconnect.
            if (leader != 0 && partyQueued) partyQueued(leader, false, byRequest ? userId : 0);
            return caller;
        }
    }
    return std::nullopt;
}

Reply MatchService::LeaveQueue(const Request&, const Caller& caller) {
    const auto account = Dequeue(*caller.userId, true);
    if (!account) return Reply::Error("matchmaking/none");
    return Reply::Ok("matchmaking/left",
                     {{"tickets", account->tickets}, {"lastTicket", UtcTime::Format(account->lastTicket)}});
}

void MatchService::Disconnected(std::uint32_t userId) {
    Dequeue(userId, false);
}

// Counts people, not entries. A caller in a queue gets that queue's number: a party of two and one
// single player give 3. Anybody else gets the sum over all queues.
Reply MatchService::Count(const Request&, const Caller& caller) {
    std::size_t all = 0;
    for (const auto& [key, entries] : queues) {
        std::size_t here = 0;
        bool mine = false;
        for (const auto& entry : entries) {
            here += entry.users.size();
            mine = mine ||
                   std::find(entry.users.begin(), entry.users.end(), *caller.userId) != entry.users.end();
        }
        if (mine) return Reply::Ok("matchmaking/count", {{"count", here}});
        all += here;
    }
    return Reply::Ok("matchmaking/count", {{"count", all}});
}

Reply MatchService::Categories(const Request&, const Caller&) {
    return Reply::Ok("game/categories", {{"categories", bank.CategoryList()}});
}

// May be called any number of times: while a pass is pending, further calls do nothing, and that
// one pass looks at all queues.
void MatchService::Matchmake() {
    // Matches start from the scheduler, so a "game/started" never overtakes the queue reply.
    if (passScheduled) return;
    passScheduled = true;
    scheduler.At(Now(), [this] {
        // Cleared first, so a call made from here on can schedule a new pass.
        passScheduled = false;
        const std::int64_t now = Now();
        std::int64_t nextCheck = 0;
        for (auto& [key, entries] : queues) {
            const auto seats = static_cast<std::size_t>(Seats(static_cast<GameMode>(key.first)));
            // Repeats until the queue is empty or its front entry has to wait longer, so one pass
            // can start several matches from the same queue.
            while (!entries.empty()) {
                std::vector<QueueEntry> taken;
                std::size_t people = 0;
                // Entries are counted strictly from the front and parties are never split. In
                // Battle with ten seats, parties of 4, 5 and 3 count to 9, since the 3 no longer
                // fits and nothing behind it may jump ahead.
                for (const auto& entry : entries) {
                    if (people + entry.users.size() > seats) break;
                    people += entry.users.size();
                }
                const bool full = people == seats;
                // Only the front entry's wait matters, as it is the oldest. In the example above,
                // the 4 and 5 start with one bot once the 4 has waited long enough; the 3 is then
                // judged by its own waiting time.
                const bool waited = now - entries.front().since >= timings.queueWait;
                if (!full && !waited) {
                    const std::int64_t due = entries.front().since + timings.queueWait;
                    // Keeps the earliest due time across all queues; 0 stands for none. One later
                    // check is enough, because that pass works out the next due time itself.
                    nextCheck = nextCheck == 0 ? due : std::min(nextCheck, due);
                    break;
                }
                std::size_t seated = 0;
                // Applies the same fitting rule as the count above, so exactly the counted entries
                // are taken.
                while (!entries.empty() && seated + entries.front().users.size() <= seats) {
                    seated += entries.front().users.size();
                    taken.push_back(std::move(entries.front()));
                    entries.pop_front();
                }
                // Guards against an endless loop should the front entry be larger than the table.
                if (taken.empty()) break;
                StartMatch(key, std::move(taken));
            }
        }
        if (nextCheck != 0) scheduler.At(nextCheck, [this] { Matchmake(); });
    });
}

// Seats the people first, in queue order, then the bots. An account that can no longer be found is
// skipped and its seat goes to a bot; if no person remains, no match is made.
void MatchService::StartMatch(const QueueKey& key, std::vector<QueueEntry> entries) {
    const auto mode = static_cast<GameMode>(key.first);
    std::vector<Contestant> contestants;
    std::map<std::uint32_t, std::int64_t> tickets;
    for (const auto& entry : entries) {
        if (entry.leader != 0 && partyMatched) partyMatched(entry.leader);
        for (const auto userId : entry.users) {
            const auto account = accounts.Find(userId);
            if (!account) continue;
            Contestant person;
            person.id = userId;
            person.handle = account->handle;
            // The leader's id doubles as the team number, so party members share one. Single
            // players keep the default of -1.
            if (entry.leader != 0) person.team = entry.leader;
            contestants.push_back(person);
            tickets[userId] = account->tickets;
        }
    }
    if (contestants.empty()) return;
    std::vector<const char*> names(kBotHandles.begin(), kBotHandles.end());
    std::shuffle(names.begin(), names.end(), random);
    // Fills up to the mode's seats: one person in Versus gets three bots, with ids kFirstBotId + 1
    // to + 3. With 24 shuffled handles and at most nine bots, no handle appears twice in a match.
    for (std::size_t seat = contestants.size(), bot = 0; seat < static_cast<std::size_t>(Seats(mode));
         ++seat, ++bot) {
        Contestant robot;
        robot.id = kFirstBotId + static_cast<std::uint32_t>(bot) + 1;
        robot.handle = names[bot % names.size()];
        robot.bot = true;
        // Both bounds are included, so a bot answers correctly with a chance of 45 to 85 percent.
        robot.accuracy = std::uniform_int_distribution<int>(45, 85)(random);
        contestants.push_back(robot);
    }
    const std::int64_t id = nextMatchId++;
    auto match = std::make_shared<Match>(context, id, mode, key.second, std::move(contestants));
    matches.emplace(id, match);
    // The match must be in both tables before it starts, so that requests and sign-ins can find
    // it. Bots get no entry in matchOf, as tickets lists people only.
    for (const auto& [userId, count] : tickets) matchOf[userId] = id;
    match->Start(tickets);
}

void MatchService::Remove(std::int64_t matchId) {
    matches.erase(matchId);
    // Compares the match id rather than the players, so somebody who has already moved on to
    // another match keeps the new entry.
    std::erase_if(matchOf, [matchId](const auto& entry) { return entry.second == matchId; });
}

// Checks everything first and charges last, so a refused lifeline costs nothing. Stock is used
// before gems.
Reply MatchService::UseLifeline(const Request& request, const Caller& caller) {
    const std::int64_t type = request.Integer("type");
    // The type is also the index into kLifelines, so it has to be checked before the lookup.
    if (type < 0 || type > 3) return Reply::Error("lifeline/invalid");
    Match* match = Playing(request, caller);
    if (!match) return Reply::Error("game/invalid");
    const std::uint32_t userId = *caller.userId;
    if (!match->LifelineQuestion(userId)) return Reply::Error("lifeline/unavailable");
    const LifelinePrice& price = kLifelines[type];
    auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/invalid");
    const auto stockOf = [&](const Account& a) {
        switch (type) {
            case 0:
                return a.reduces;
            case 1:
                return a.surveys;
            case 2:
                return a.skips;
            default:
                return a.retries;
        }
    };
    const bool fromStock = stockOf(*account) > 0;
    // Too few gems is sent as an ordinary reply, not as an error.
    if (!fromStock && account->gems < price.gems) return Reply::Ok("lifeline/insufficient");

    Json data = Json::object();
    // Type 3 swaps the question here, and this can fail when no other one exists; it therefore
    // comes before the payment. For the other types only the charge happens here.
    if (type == 3) {
        Json question = Json::object();
        if (!match->Refresh(userId, question)) return Reply::Error("lifeline/unavailable");
        data = std::move(question);
    }
    if (fromStock)
        accounts.TakeBooster(userId, price.stock);
    else
        accounts.SpendGems(userId, price.gems);
    // Read again because the earlier copy does not show the charge. The price's stock name serves
    // as the key for the remaining count.
    account = accounts.Find(userId);
    Json reply = {{"gems", account->gems}, {"logic", account->logic}, {price.stock, stockOf(*account)}};
    reply.update(data);
    return Reply::Ok("lifeline/used", std::move(reply));
}

}  // namespace Server

namespace Server {

CustomGame* MatchService::LobbyOf(const Request& request) {
    const auto found = lobbies.find(request.Integer("game"));
    return found == lobbies.end() ? nullptr : &found->second;
}

// Reaches joined members only; people with an open invitation hear nothing. With except, the
// player who caused the change is left out, because the reply already tells them.
void MatchService::TellLobby(const CustomGame& lobby, const std::string& type, std::uint32_t player,
                             std::uint32_t except) {
    const std::string frame = PushFrame("game/update", {{"type", type}, {"player", player}});
    for (const auto userId : lobby.JoinedIds())
        if (userId != except) sessions.SendToUser(userId, frame);
}

void MatchService::LeaveLobby(std::uint32_t userId) {
    const auto found = lobbyOf.find(userId);
    if (found == lobbyOf.end()) return;
    const auto lobby = lobbies.find(found->second);
    if (lobby == lobbies.end()) {
        // The lobby is gone, so only the leftover entry is dropped.
        lobbyOf.erase(found);
        return;
    }
    RemoveFromLobby(lobby->second, userId, "leave");
}

// Handles leaving, declining and kicking. It may erase the lobby, after which the reference passed
// in is dead; hence the id is copied first and callers must not touch the lobby afterwards.
void MatchService::RemoveFromLobby(CustomGame& lobby, std::uint32_t userId, const std::string& type) {
    const std::int64_t id = lobby.Id();
    // Somebody declining an invitation may sit in another lobby, so the entry is erased only if it
    // points to this one.
    if (lobbyOf.contains(userId) && lobbyOf[userId] == id) lobbyOf.erase(userId);
    if (!lobby.Remove(userId)) {
        // Nobody joined is left: open invitations lapse with the lobby.
        Platform::Log::Info("Custom game {} closed: nobody is left", id);
        // The timer's id is stored in the lobby, so it is cancelled before the lobby is erased.
        scheduler.Cancel(lobby.idleWatch);
        lobbies.erase(id);
        return;
    }
    lobby.lastChange = Now();
    TellLobby(lobby, type, userId);
}

// Activity only updates lastChange and leaves the timer alone; the timer checks on firing whether
// it is really due. With an idle time of 600, a lobby made at 0 and changed at 200 is looked at
// when 600 is reached, found due at 800 and watched again until then.
void MatchService::WatchIdle(std::int64_t lobbyId, std::int64_t at) {
    const auto lobby = lobbies.find(lobbyId);
    if (lobby == lobbies.end()) return;
    lobby->second.idleWatch = scheduler.At(at, [this, lobbyId] {
        // Looked up again by id, because the lobby may have closed or started since the timer was
        // set.
        const auto found = lobbies.find(lobbyId);
        if (found == lobbies.end()) return;
        const std::int64_t due = found->second.lastChange + timings.lobbyIdle;
        if (Now() < due) return WatchIdle(lobbyId, due);
        Platform::Log::Info("Custom game {} closed: nobody started it", lobbyId);
        const std::string frame = PushFrame("game/kicked", {{"game", lobbyId}});
        // Invited players are told too, not just those who joined. An invitee may have joined a
        // different lobby, so only entries pointing here are erased.
        for (const auto& member : found->second.Members()) {
            sessions.SendToUser(member.id, frame);
            if (const auto of = lobbyOf.find(member.id); of != lobbyOf.end() && of->second == lobbyId)
                lobbyOf.erase(of);
        }
        lobbies.erase(found);
    });
}

Reply MatchService::Create(const Request& request, const Caller& caller) {
    GameMode mode{};
    std::int64_t category = 0;
    if (auto refused = ReadMode(request, "game/mode", mode, category)) return *refused;
    const std::uint32_t userId = *caller.userId;
    if (MatchOf(userId)) return Reply::Error("error/ingame");
    if (Queued(userId)) return Reply::Error("matchmaking/already");
    const auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/invalid");
    // Comes after all checks, so a refused request keeps the player in the old lobby.
    LeaveLobby(userId);

    // Lobbies and queued matches share this counter. The match a lobby turns into can therefore
    // keep the lobby's id without clashing with another.
    const std::int64_t id = nextMatchId++;
    CustomGame& lobby = lobbies.try_emplace(id, id, mode, category, userId, account->handle).first->second;
    lobby.lastChange = Now();
    lobbyOf[userId] = id;
    WatchIdle(id, lobby.lastChange + timings.lobbyIdle);
    Platform::Log::Info("Player {} created custom game {} (mode {})", userId, id, static_cast<int>(mode));
    return Reply::Ok("game/created", {{"gameId", id}});
}

Reply MatchService::Invite(const Request& request, const Caller& caller) {
    const std::int64_t player = request.Integer("player");
    CustomGame* lobby = LobbyOf(request);
    const std::uint32_t userId = *caller.userId;
    if (!lobby || !lobby->Joined(userId)) return Reply::Error("game/invalid");
    // Checked on the wide integer before the narrowing cast below; ids from kFirstBotId upwards
    // are used for bots and are refused.
    if (player <= 0 || player >= kFirstBotId || player == userId) return Reply::Error("player/invalid");
    const auto invitee = static_cast<std::uint32_t>(player);
    if (lobby->Joined(invitee)) return Reply::Error("player/joined");
    const auto account = accounts.Find(invitee);
    if (!account) return Reply::Error("player/invalid");
    if (!sessions.Online(invitee)) return Reply::Error("player/offline");
    // An invitation replaces the client's current game, so none reaches a running match.
    if (MatchOf(invitee)) return Reply::Error("player/ingame");
    // Open invitations count towards the seats. Somebody already on the list takes no new seat and
    // can be invited again even when the lobby is full.
    if (!lobby->Find(invitee) && static_cast<int>(lobby->Members().size()) >= Seats(lobby->Mode()))
        return Reply::Error("game/full");
    const auto sender = accounts.Find(userId);
    const bool fresh = lobby->Invite(invitee, account->handle);
    lobby->lastChange = Now();

    sessions.SendToUser(
        invitee, PushFrame("game/invite", InviteData(*lobby, sender ? sender->handle : std::string())));
    // The others are told only when Invite reports a new entry; a repeated invitation reaches just
    // the invitee.
    if (fresh) TellLobby(*lobby, "invite", invitee, userId);
    return Reply::Ok("game/invite/sent", {{"game", lobby->Id()}, {"player", invitee}});
}

// Works on joined players and on open invitations, which it withdraws.
Reply MatchService::Kick(const Request& request, const Caller& caller) {
    const std::int64_t player = request.Integer("player");
    CustomGame* lobby = LobbyOf(request);
    const std::uint32_t userId = *caller.userId;
    if (!lobby || !lobby->Joined(userId)) return Reply::Error("game/invalid");
    if (lobby->Host() != userId) return Reply::Error("game/host");
    if (player == userId || player <= 0 || player >= kFirstBotId ||
        !lobby->Find(static_cast<std::uint32_t>(player)))
        return Reply::Error("player/invalid");
    const auto kicked = static_cast<std::uint32_t>(player);
    // The kicked player needs a separate push, since the update sent after the removal goes only
    // to those still joined.
    sessions.SendToUser(kicked, PushFrame("game/kicked", {{"game", lobby->Id()}}));
    Platform::Log::Info("Host {} kicked player {} from custom game {}", userId, kicked, lobby->Id());
    RemoveFromLobby(*lobby, kicked, "kick");
    return Reply::Ok("game/kicked", {{"player", kicked}});
}

// Only joined players take part, at least two of them, and no bots are added. The order matters:
// checks, building the match, payment, and only then the move from lobby to match, so any refusal
// leaves the lobby intact.
Reply MatchService::Start(const Request& request, const Caller& caller) {
    CustomGame* lobby = LobbyOf(request);
    const std::uint32_t userId = *caller.userId;
    if (!lobby || !lobby->Joined(userId)) return Reply::Error("game/invalid");
    if (lobby->Host() != userId) return Reply::Error("game/host");
    // A copy, because it is still needed while the lobby is being taken apart.
    const std::vector<std::uint32_t> players = lobby->JoinedIds();
    if (players.size() < 2) return Reply::Error("game/players/insufficient");
    for (const auto player : players)
        if (MatchOf(player)) return Reply::Error("error/ingame", {{"player", player}});
    std::vector<Contestant> contestants;
    for (const auto& member : lobby->Members()) {
        if (!member.joined) continue;
        Contestant person;
        person.id = member.id;
        person.handle = member.handle;
        contestants.push_back(person);
    }
    const std::int64_t id = lobby->Id();
    // Made before anyone pays: a match that cannot be made costs nothing.
    auto match =
        std::make_shared<Match>(context, id, lobby->Mode(), lobby->Category(), std::move(contestants));
    std::map<std::uint32_t, bool> paid;
    std::map<std::uint32_t, std::int64_t> tickets;
    std::uint32_t shortOf = 0;
    if (!TakeTickets(players, paid, tickets, shortOf))
        return Reply::Error("insufficient/tickets", {{"player", shortOf}});

    for (const auto player : players) {
        matchOf[player] = id;
        lobbyOf.erase(player);
    }
    // The lobby pointer is dead after the erase below, so the timer is cancelled first. From then
    // on the same id leads to the match instead.
    scheduler.Cancel(lobby->idleWatch);
    lobbies.erase(id);  // open invitations lapse with it
    matches.emplace(id, match);
    Platform::Log::Info("Custom game {} started", id);
    // "game/started" follows this reply.
    scheduler.At(Now(), [weak = std::weak_ptr<Match>(match), tickets] {
        // The task holds the match only weakly, as the match table owns it. If it was removed or
        // ended before the task runs, nothing is started.
        if (auto started = weak.lock(); started && !started->Over()) started->Start(tickets);
    });
    return Reply::Ok("game/starting", {{"game", id}});
}

}  // namespace Server
