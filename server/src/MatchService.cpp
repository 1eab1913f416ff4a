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

constexpr std::array<const char*, 24> kBotHandles = {
    "QuizWhiz",   "TriviaTed",  "Brainy_Bea", "FactFinder", "Know.It.Al", "Sage_Sam",
    "PuzzlePia",  "CleverCole", "Noodle_Nia", "MindMarco",  "Ponder.Pat", "SmartSasha",
    "Riddle_Rae", "Genius_Gus", "WiseWren",   "Buzz_Bo",    "Curio.Cat",  "Lexi_Lore",
    "Max_Facts",  "OwlOllie",   "Scholar_Sy", "Think_Tia",  "Query_Quin", "Atlas_Ada"};

}  // namespace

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
    return 4;
}

void MatchService::Install(Router& router) {
    using namespace std::placeholders;
    router.Add("matchmaking/queue", Access::SignedIn, std::bind(&MatchService::Queue, this, _1, _2));
    router.Add("matchmaking/leave", Access::SignedIn, std::bind(&MatchService::LeaveQueue, this, _1, _2));
    router.Add("matchmaking/count", Access::SignedIn, std::bind(&MatchService::Count, this, _1, _2));
    router.Add("game/categories", Access::SignedIn, std::bind(&MatchService::Categories, this, _1, _2));
    router.Add("lifeline/use", Access::SignedIn, std::bind(&MatchService::UseLifeline, this, _1, _2));
    AddMatchRoute(router, "game/join", &Match::Join);
    AddMatchRoute(router, "game/ready", &Match::Ready);
    AddMatchRoute(router, "game/skip", &Match::Skip);
    AddMatchRoute(router, "game/revive", &Match::Revive);
    AddMatchRoute(router, "game/ad/finished", &Match::AdFinished);
    AddMatchRoute(router, "game/leave", &Match::Leave);
    router.Add("game/load", Access::SignedIn, [this](const Request& request, const Caller& caller) {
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

Match* MatchService::Playing(const Request& request, const Caller& caller) {
    const std::int64_t game = request.Integer("game");
    const auto found = matches.find(game);
    if (found == matches.end() || !found->second->Has(*caller.userId)) return nullptr;
    return found->second.get();
}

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

bool MatchService::Queued(std::uint32_t userId) const {
    for (const auto& [key, entries] : queues)
        for (const auto& entry : entries)
            if (std::find(entry.users.begin(), entry.users.end(), userId) != entry.users.end()) return true;
    return false;
}

void MatchService::SignedIn(std::uint32_t userId) {
    if (Match* match = MatchOf(userId)) match->Resend(userId);
}

Reply MatchService::Queue(const Request& request, const Caller& caller) {
    const std::int64_t modeNumber = request.Integer("mode");
    if (modeNumber < 1 || modeNumber > 4) return Reply::Error("matchmaking/mode");
    const auto mode = static_cast<GameMode>(modeNumber);
    std::int64_t category = 0;
    if (mode == GameMode::Category) {
        category = request.Integer("category");
        if (!bank.Category(category)) return Reply::Error("category/invalid");
    }
    if (bank.Empty()) return Reply::Error("game/unavailable");
    const std::uint32_t userId = *caller.userId;
    if (MatchOf(userId)) return Reply::Error("error/ingame");
    if (Queued(userId)) return Reply::Error("matchmaking/already");
    auto account = accounts.Find(userId);
    if (!account) return Reply::Error("account/invalid");
    const std::int64_t now = Now();
    const bool member = Tickets::Member(*account, now);
    if (!Tickets::Take(*account, now)) return Reply::Error("insufficient/tickets");
    accounts.SetTickets(userId, account->tickets, account->lastTicket);

    QueueEntry entry;
    entry.users = {userId};
    entry.paid[userId] = !member;
    entry.since = now;
    queues[{static_cast<int>(mode), category}].push_back(std::move(entry));
    Platform::Log::Info("Player {} queued for mode {} (category {})", userId, modeNumber, category);
    Matchmake();
    return Reply::Ok("matchmaking/queued",
                     {{"tickets", account->tickets}, {"lastTicket", UtcTime::Format(account->lastTicket)}});
}

std::optional<Account> MatchService::Dequeue(std::uint32_t userId) {
    for (auto& [key, entries] : queues) {
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (std::find(entry->users.begin(), entry->users.end(), userId) == entry->users.end()) continue;
            auto account = accounts.Find(userId);
            if (account && entry->paid[userId]) {
                Tickets::GiveBack(*account);
                accounts.SetTickets(userId, account->tickets, account->lastTicket);
            }
            std::erase(entry->users, userId);
            if (entry->users.empty()) entries.erase(entry);
            Platform::Log::Info("Player {} left the queue", userId);
            return account;
        }
    }
    return std::nullopt;
}

Reply MatchService::LeaveQueue(const Request&, const Caller& caller) {
    const auto account = Dequeue(*caller.userId);
    if (!account) return Reply::Error("matchmaking/none");
    return Reply::Ok("matchmaking/left",
                     {{"tickets", account->tickets}, {"lastTicket", UtcTime::Format(account->lastTicket)}});
}

void MatchService::Disconnected(std::uint32_t userId) {
    Dequeue(userId);
}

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

void MatchService::Matchmake() {
    // Matches start from the scheduler, so a "game/started" never overtakes the queue reply.
    if (passScheduled) return;
    passScheduled = true;
    scheduler.At(Now(), [this] {
        passScheduled = false;
        const std::int64_t now = Now();
        std::int64_t nextCheck = 0;
        for (auto& [key, entries] : queues) {
            const auto seats = static_cast<std::size_t>(Seats(static_cast<GameMode>(key.first)));
            while (!entries.empty()) {
                std::vector<QueueEntry> taken;
                std::size_t people = 0;
                for (const auto& entry : entries) {
                    if (people + entry.users.size() > seats) break;
                    people += entry.users.size();
                }
                const bool full = people == seats;
                const bool waited = now - entries.front().since >= timings.queueWait;
                if (!full && !waited) {
                    const std::int64_t due = entries.front().since + timings.queueWait;
                    nextCheck = nextCheck == 0 ? due : std::min(nextCheck, due);
                    break;
                }
                std::size_t seated = 0;
                while (!entries.empty() && seated + entries.front().users.size() <= seats) {
                    seated += entries.front().users.size();
                    taken.push_back(std::move(entries.front()));
                    entries.pop_front();
                }
                if (taken.empty()) break;
                StartMatch(key, std::move(taken));
            }
        }
        if (nextCheck != 0) scheduler.At(nextCheck, [this] { Matchmake(); });
    });
}

void MatchService::StartMatch(const QueueKey& key, std::vector<QueueEntry> entries) {
    const auto mode = static_cast<GameMode>(key.first);
    std::vector<Contestant> contestants;
    std::map<std::uint32_t, std::int64_t> tickets;
    for (const auto& entry : entries) {
        for (const auto userId : entry.users) {
            const auto account = accounts.Find(userId);
            if (!account) continue;
            Contestant person;
            person.id = userId;
            person.handle = account->handle;
            contestants.push_back(person);
            tickets[userId] = account->tickets;
        }
    }
    if (contestants.empty()) return;
    std::vector<const char*> names(kBotHandles.begin(), kBotHandles.end());
    std::shuffle(names.begin(), names.end(), random);
    for (std::size_t seat = contestants.size(), bot = 0; seat < static_cast<std::size_t>(Seats(mode));
         ++seat, ++bot) {
        Contestant robot;
        robot.id = kFirstBotId + static_cast<std::uint32_t>(bot) + 1;
        robot.handle = names[bot % names.size()];
        robot.bot = true;
        robot.accuracy = std::uniform_int_distribution<int>(45, 85)(random);
        contestants.push_back(robot);
    }
    const std::int64_t id = nextMatchId++;
    auto match = std::make_shared<Match>(context, id, mode, key.second, std::move(contestants));
    matches.emplace(id, match);
    for (const auto& [userId, count] : tickets) matchOf[userId] = id;
    match->Start(tickets);
}

void MatchService::Remove(std::int64_t matchId) {
    matches.erase(matchId);
    std::erase_if(matchOf, [matchId](const auto& entry) { return entry.second == matchId; });
}

Reply MatchService::UseLifeline(const Request& request, const Caller& caller) {
    const std::int64_t type = request.Integer("type");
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
    if (!fromStock && account->gems < price.gems) return Reply::Ok("lifeline/insufficient");

    Json data = Json::object();
    if (type == 3) {
        Json question = Json::object();
        if (!match->Refresh(userId, question)) return Reply::Error("lifeline/unavailable");
        data = std::move(question);
    }
    if (fromStock)
        accounts.TakeBooster(userId, price.stock);
    else
        accounts.SpendGems(userId, price.gems);
    account = accounts.Find(userId);
    Json reply = {{"gems", account->gems}, {"logic", account->logic}, {price.stock, stockOf(*account)}};
    reply.update(data);
    return Reply::Ok("lifeline/used", std::move(reply));
}

}  // namespace Server
