// Match: the rounds, answers, eliminations and results of one match.
#include "Match.h"

#include "AccountStore.h"
#include "Database.h"
#include "QuestionBank.h"
#include "Rewards.h"
#include "SessionRegistry.h"
#include "Timings.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <stdexcept>

namespace Server {
namespace {

// Runs one match from joining to results. In round modes Start leads to BeginPregame, then
// StartRound and CloseRound alternate until Finished lets Finish pay out; in a time trial
// StartTrial sends each player through the questions alone, by TrialNext, until TrialCheckEnd
// calls Finish. Requests and timers meet in phase, which decides what is allowed, and in
// phaseTimer, which holds the one pending step of the whole match. Score handles answers, skips
// and misses alike, and Settle pays a person once and marks them out. The match must be held by a
// shared_ptr, since its timers keep weak pointers.
std::string Frame(const std::string& type, const Json& data) {
    return PushFrame(type, data);
}

const char* ModeName(GameMode mode) {
    switch (mode) {
        case GameMode::Battle:
            return "Battle";
        case GameMode::Versus:
            return "Versus";
        case GameMode::TimeTrial:
            return "TimeTrial";
        case GameMode::Category:
            return "Category";
    }
    return "?";
}

// Runs steps that write for several players in one commit. A write that fails keeps the ones made
// before it, as commits of their own would have.
template <typename Steps>
void InOneCommit(Database& db, Steps&& steps) {
    Transaction writes(db);
    try {
        steps();
    } catch (...) {
        writes.Commit();
        throw;
    }
    writes.Commit();
}

}  // namespace

// Draws all questions up front, one for each round. Only Category passes its category to the bank;
// the other modes pass 0. No timer is started here, because weak_from_this works only once a
// shared_ptr owns the match; that is left to Start.
Match::Match(MatchContext& context, std::int64_t id, GameMode mode, std::int64_t category,
             std::vector<Contestant> contestants)
    : context(context), id(id), mode(mode), category(category), contestants(std::move(contestants)) {
    const auto count = static_cast<std::size_t>(Rounds());
    questions = context.bank.Draw(count, mode == GameMode::Category ? category : 0, context.random);
    if (questions.empty()) throw std::runtime_error("the question bank has no questions for this match");
    // A small pool plays its questions again rather than end the match early.
    for (std::size_t i = 0; questions.size() < count; ++i) questions.push_back(questions[i]);
}

// Finds bots and people who are out as well, so callers check those flags themselves. An unknown
// id gives nullptr.
Contestant* Match::Find(std::uint32_t userId) {
    for (auto& contestant : contestants)
        if (contestant.id == userId) return &contestant;
    return nullptr;
}

const Contestant* Match::Find(std::uint32_t userId) const {
    for (const auto& contestant : contestants)
        if (contestant.id == userId) return &contestant;
    return nullptr;
}

// The timings can shorten a match but not lengthen it: a setting of 3 cuts a longer match to 3
// rounds, while 0 or a number above the mode's own leaves the mode's count.
int Match::Rounds() const {
    const int rounds = mode == GameMode::Versus || mode == GameMode::TimeTrial ? kRounds : kEliminationRounds;
    return context.timings.rounds > 0 ? std::min(rounds, context.timings.rounds) : rounds;
}

// True only for a person who is still playing. Bots, people who are out and a match that is over
// all give false.
bool Match::Has(std::uint32_t userId) const {
    const Contestant* person = Find(userId);
    return person && !person->bot && !person->out && phase != Phase::Over;
}

std::vector<std::uint32_t> Match::People() const {
    std::vector<std::uint32_t> people;
    for (const auto& contestant : contestants)
        if (Has(contestant.id)) people.push_back(contestant.id);
    return people;
}

// In a time trial each player is at a question of their own, so the number comes from trialIndex
// (index 0 is round 1) and not from the shared round.
int Match::RoundOf(const Contestant& contestant) const {
    return mode == GameMode::TimeTrial ? static_cast<int>(contestant.trialIndex) + 1 : round;
}

// Plans the next step of the whole match and drops the one planned before, so at most one is
// pending. That is how a phase ends early: After(0, ...) replaces the long timer, which then
// cannot fire a second time. The step runs from the scheduler and not inside this call, so the
// reply to the current request can go out first. The weak pointer makes the timer harmless once
// the match is gone.
void Match::After(std::int64_t delay, void (Match::*step)()) {
    context.scheduler.Cancel(phaseTimer);
    phaseTimer = context.scheduler.At(Now() + delay, [self = weak_from_this(), step] {
        if (auto match = self.lock(); match && !match->Over()) ((*match).*step)();
    });
}

// Leaves out bots but not people who are out: Settle marks a person out first and then sends the
// results through here.
void Match::Send(const Contestant& person, const std::string& type, const Json& data) {
    if (!person.bot) context.sessions.SendToUser(person.id, Frame(type, data));
}

// Builds the frame once for all receivers. Unlike Send it passes over people who are out. A caller
// names in except the player who learns the same from a reply.
void Match::SendToPeople(const std::string& type, const Json& data, std::uint32_t except) {
    const std::string frame = Frame(type, data);
    for (const auto& contestant : contestants)
        if (!contestant.bot && !contestant.out && contestant.id != except)
            context.sessions.SendToUser(contestant.id, frame);
}

Json Match::QuestionPush(const Contestant& contestant) const {
    Json data = {{"round", RoundOf(contestant)}, {"timer", contestant.deadline}, {"bonus", Bonus()}};
    context.bank.AddContent(data, contestant.question);
    return data;
}

Json Match::StartedPush() const {
    Json players = Json::array();
    for (const auto& contestant : contestants)
        players.push_back({{"id", contestant.id}, {"handle", contestant.handle}, {"bot", contestant.bot}});
    Json data = {{"id", id}, {"mode", static_cast<int>(mode)}};
    if (mode == GameMode::Category) data["category"] = category;
    data["players"] = std::move(players);
    return data;
}

// Everyone gets the same description, but "tickets" goes only into the push of the player it
// belongs to, and only if the map has an entry. The pregame begins after joinWait even if somebody
// never joins.
void Match::Start(const std::map<std::uint32_t, std::int64_t>& tickets) {
    const Json started = StartedPush();
    for (const auto& contestant : contestants) {
        if (contestant.bot) continue;
        Json data = started;
        if (const auto paid = tickets.find(contestant.id); paid != tickets.end())
            data["tickets"] = paid->second;
        Send(contestant, "game/started", data);
    }
    Platform::Log::Info("Match {} ({}) started with {} contestants", id, ModeName(mode), contestants.size());
    After(context.timings.joinWait, &Match::BeginPregame);
}

// Also accepted after the joining phase, so a client that comes back can join again. The phase
// check keeps such a late join from starting the pregame a second time.
Reply Match::Join(std::uint32_t userId) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out) return Reply::Error("game/invalid");
    person->joined = true;
    if (phase == Phase::Joining && std::all_of(contestants.begin(), contestants.end(),
                                               [](const auto& c) { return c.bot || c.out || c.joined; }))
        After(0, &Match::BeginPregame);
    return Reply::Ok("game/joined", {{"gameId", id}});
}

void Match::BeginPregame() {
    phase = Phase::Pregame;
    SendToPeople("game/pregame", {{"game", id}});
    After(context.timings.readyWait, mode == GameMode::TimeTrial ? &Match::StartTrial : &Match::StartRound);
}

// When the last person is ready, the first round replaces the readyWait timer. Bots and people who
// are out are not waited for.
Reply Match::Ready(std::uint32_t userId) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out) return Reply::Error("game/invalid");
    if (phase != Phase::Pregame) return Reply::Error("game/phase");
    person->ready = true;
    if (std::all_of(contestants.begin(), contestants.end(),
                    [](const auto& c) { return c.bot || c.out || c.ready; }))
        After(0, mode == GameMode::TimeTrial ? &Match::StartTrial : &Match::StartRound);
    return Reply::Ok("game/ready", {{"game", id}});
}

// Opens the next round, or ends the match. People who are down go out only here and not when the
// round closes, which gives them the pause in between to buy a revival. Finished is asked after
// that, since these exits may leave too few players.
void Match::StartRound() {
    if (round > 0) EliminateDowned();
    if (Finished()) return Finish();
    ++round;
    phase = Phase::Question;
    // The answer time starts after the introduction. With an introduction of 3000 ms and an answer
    // time of 10000 ms, a round opened at 0 is shown at 3000 and has its deadline at 13000; the
    // grace time is added only to the closing timer.
    const std::int64_t shown =
        Now() + context.timings.roundIntro + (Bonus() ? context.timings.bonusIntro : 0);
    const std::int64_t deadline = shown + context.timings.answerTime;
    const std::int64_t question = questions[static_cast<std::size_t>(round - 1) % questions.size()];
    // Everyone gets the same question with the same deadline: one frame serves them all.
    std::string questionFrame;
    for (auto& contestant : contestants) {
        if (contestant.out) continue;
        contestant.question = question;
        contestant.shownAt = shown;
        contestant.deadline = deadline;
        contestant.answered = false;
        if (!contestant.bot) {
            // Built from the first person reached, after question and deadline are set, because
            // QuestionPush reads them from the contestant.
            if (questionFrame.empty()) questionFrame = Frame("game/question", QuestionPush(contestant));
            context.sessions.SendToUser(contestant.id, questionFrame);
            continue;
        }
        const std::int64_t delay = std::uniform_int_distribution<std::int64_t>(
            context.timings.botMinDelay, context.timings.botMaxDelay)(context.random);
        // Capped one millisecond before the deadline, so a slow bot still answers in time. This
        // timer is not stored and cannot be cancelled, so it checks phase and round when it fires;
        // otherwise a leftover one could answer in a later round.
        context.scheduler.At(std::min(shown + delay, deadline - 1),
                             [self = weak_from_this(), bot = contestant.id, round = round] {
                                 auto match = self.lock();
                                 if (match && match->phase == Phase::Question && match->round == round)
                                     match->BotAnswer(bot);
                             });
    }
    After(deadline + context.timings.grace - Now(), &Match::CloseRound);
}

// Answers for a bot in both kinds of match. A bot already marked as answered is left alone, which
// is why TrialBot clears the flag first.
void Match::BotAnswer(std::uint32_t botId) {
    Contestant* bot = Find(botId);
    if (!bot || bot->out || bot->answered) return;
    const BankQuestion* question = context.bank.Question(bot->question);
    std::int64_t answer = question->CorrectAnswer();
    // A draw from 1 to 100 above accuracy picks a wrong option: with accuracy 70, draws 1 to 70
    // are right and 71 to 100 wrong.
    if (std::uniform_int_distribution<int>(1, 100)(context.random) > bot->accuracy) {
        std::vector<std::int64_t> wrong;
        for (const auto& option : question->answers)
            if (!option.correct) wrong.push_back(option.id);
        answer = wrong[std::uniform_int_distribution<std::size_t>(0, wrong.size() - 1)(context.random)];
    }
    Score(*bot, answer);
    MaybeCloseEarly();
}

// Counts one result for a person or bot; answerId 0 means no answer was given. A right answer
// earns 100 points plus up to 100 for speed, doubled in a bonus round: with 4000 of 10000 ms left
// that is 140, or 280. Returns the points before the total is held at zero, so a penalty can be
// larger than what the total really lost.
std::int64_t Match::Score(Contestant& contestant, std::int64_t answerId) {
    contestant.answered = true;
    const BankQuestion* question = context.bank.Question(contestant.question);
    const bool correct = answerId != 0 && answerId == question->CorrectAnswer();
    const std::int64_t total =
        mode == GameMode::TimeTrial ? context.timings.trialAnswerTime : context.timings.answerTime;
    // The clamp covers both ends: an answer in the grace time counts as 0 left and earns 100, and
    // one given during the introduction counts as the full time and earns no more than 200.
    const std::int64_t remaining = std::clamp<std::int64_t>(contestant.deadline - Now(), 0, total);
    std::int64_t points = -kMissPenalty;
    if (correct)
        points = (100 + 100 * remaining / std::max<std::int64_t>(total, 1)) * (Bonus() ? 2 : 1);
    else if (answerId != 0)
        points = -kWrongPenalty;
    contestant.score = std::max<std::int64_t>(0, contestant.score + points);
    // Down is not yet out: the contestant can still be saved by a revival or by CloseRound. A
    // mistake in a bonus round costs points only.
    if (!correct && Elimination() && !Bonus()) contestant.down = true;
    // A skip or a miss is neither counted for the survey nor announced to the others.
    if (answerId == 0) return points;

    ++chosen[contestant.question][answerId];
    SendToPeople("game/answer",
                 {{"question", contestant.question},
                  {"answer", answerId},
                  {"player", contestant.id},
                  {"score", points},
                  {"bot", contestant.bot}},
                 contestant.id);
    // Teammates get this push in addition to "game/answer". A negative team means none, and
    // without the check contestants without a team would be taken for mates of each other.
    if (mode == GameMode::Battle && contestant.team >= 0) {
        const std::string frame =
            Frame("party/answer", {{"answer", answerId}, {"player", contestant.id}, {"score", points}});
        for (const auto& mate : contestants)
            if (!mate.bot && !mate.out && mate.id != contestant.id && mate.team == contestant.team)
                context.sessions.SendToUser(mate.id, frame);
    }
    return points;
}

// The checks run before anything changes, so a refused answer leaves the player free to try again
// where time allows. Answers are taken until the grace time after the deadline has passed.
Reply Match::Answer(std::uint32_t userId, std::int64_t answerId) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out) return Reply::Error("game/invalid");
    if (phase != Phase::Question || person->trialDone) return Reply::Error("game/phase");
    if (person->answered) return Reply::Error("answer/duplicate");
    if (Now() > person->deadline + context.timings.grace) return Reply::Error("answer/late");
    // Kept from here on, because TrialNext moves the person to another question before the reply
    // below compares the answer with this one.
    const BankQuestion* question = context.bank.Question(person->question);
    if (!question->HasAnswer(answerId)) return Reply::Error("answer/invalid");

    const std::int64_t points = Score(*person, answerId);
    Json data = {{"score", points}, {"totalScore", person->score}};
    if (mode == GameMode::TimeTrial) {
        ++person->trialIndex;
        // In a time trial the next question travels in this reply, without an introduction. After
        // the last question nothing is added. The end check goes through the scheduler, so the
        // results come after this reply.
        TrialNext(*person, false, &data);
        After(0, &Match::TrialCheckEnd);
    } else {
        MaybeCloseEarly();
    }
    if (answerId == question->CorrectAnswer()) return Reply::Ok("answer/correct", std::move(data));
    // A wrong answer is sent as an error, but carries the scores and in a time trial the next
    // question too, so the client must read the data in both cases.
    return Reply::Error("answer/incorrect", std::move(data));
}

// Scored like a missed question, with the same penalty and, in elimination modes, the same risk of
// going down.
Reply Match::Skip(std::uint32_t userId) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out) return Reply::Error("game/invalid");
    if (phase != Phase::Question || person->trialDone) return Reply::Error("game/phase");
    if (person->answered) return Reply::Error("answer/duplicate");
    const std::int64_t points = Score(*person, 0);
    const Json data = {{"score", points}, {"totalScore", person->score}};
    if (mode == GameMode::TimeTrial) {
        // Until the scheduled step runs, answered stays true, so a second skip or answer gets
        // "answer/duplicate" and cannot hit the next question. The raised index also makes the old
        // question's timer do nothing.
        ++person->trialIndex;
        // The next question follows the reply, after the client's round introduction.
        context.scheduler.At(Now(), [self = weak_from_this(), userId] {
            auto match = self.lock();
            if (!match || match->Over()) return;
            if (Contestant* again = match->Find(userId); again && !again->out) {
                match->TrialNext(*again, true, nullptr);
                match->TrialCheckEnd();
            }
        });
    } else {
        MaybeCloseEarly();
    }
    return Reply::Ok("game/skipped", data);
}

// Bots must have answered too before the round closes ahead of time. Time trials have no common
// round to close.
void Match::MaybeCloseEarly() {
    if (phase != Phase::Question || mode == GameMode::TimeTrial) return;
    if (std::all_of(contestants.begin(), contestants.end(),
                    [](const auto& c) { return c.out || c.answered; }))
        After(0, &Match::CloseRound);
}

// Leaves the question phase first, so answers that arrive now are refused, then scores those who
// gave none as misses. Bots that are down go out at once; people stay down until StartRound and
// may revive until then.
void Match::CloseRound() {
    phase = Phase::Between;
    for (auto& contestant : contestants)
        if (!contestant.out && !contestant.answered) Score(contestant, 0);
    if (Elimination()) {
        // Must follow the scoring above, which can still put contestants down. If 3 are left and
        // all 3 failed, all 3 play on.
        const bool anySurvivor = std::any_of(contestants.begin(), contestants.end(),
                                             [](const auto& c) { return !c.out && !c.down; });
        for (auto& contestant : contestants) {
            if (contestant.out) continue;
            // When everybody would be out, everybody stays.
            if (!anySurvivor) contestant.down = false;
            if (contestant.bot && contestant.down) contestant.out = true;
        }
    }
    // At most one advertisement break in a match, and none when the match is about to end. Bots
    // and people who are out count as done from the start, so nobody waits for them; adWait limits
    // the wait for the rest.
    if (round == context.timings.adAfterRound && !adShown && !Finished()) {
        adShown = true;
        phase = Phase::Ad;
        for (auto& contestant : contestants) contestant.adDone = contestant.bot || contestant.out;
        SendToPeople("game/ad", {{"game", id}});
        After(context.timings.adWait, &Match::AfterAd);
        return;
    }
    After(context.timings.betweenRounds, &Match::StartRound);
}

Reply Match::AdFinished(std::uint32_t userId) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out) return Reply::Error("game/invalid");
    if (phase != Phase::Ad) return Reply::Error("game/phase");
    person->adDone = true;
    // Called directly: AfterAd plans the next round through After, which also replaces the adWait
    // timer.
    if (std::all_of(contestants.begin(), contestants.end(), [](const auto& c) { return c.adDone; }))
        AfterAd();
    return Reply::Ok("game/ad/finished", {{"game", id}});
}

void Match::AfterAd() {
    phase = Phase::Between;
    After(context.timings.betweenRounds, &Match::StartRound);
}

// Possible from the moment a player goes down until StartRound puts them out, which is why the
// question phase is allowed as well. The payment comes before any change, so a player without
// enough gems stays down and pays nothing.
Reply Match::Revive(std::uint32_t userId) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out) return Reply::Error("game/invalid");
    if (!Elimination() || !person->down ||
        (phase != Phase::Between && phase != Phase::Ad && phase != Phase::Question))
        return Reply::Error("revive/unavailable");
    // Each revival in a match doubles the price: the first costs the base, the second twice and
    // the third four times as much. The limit of 20 doublings keeps the shift in range.
    const std::int64_t cost = kReviveBaseCost << std::min(person->revives, 20);
    if (!context.accounts.SpendGems(person->id, cost)) return Reply::Error("revive/insufficient");
    person->down = false;
    ++person->revives;
    const auto account = context.accounts.Find(person->id);
    Platform::Log::Info("Player {} revived in match {} for {} gems", person->id, id, cost);
    return Reply::Ok("game/revived", {{"gems", account ? account->gems : 0},
                                      {"nextCost", kReviveBaseCost << std::min(person->revives, 20)}});
}

// Bots are only marked, as they have no account. People are settled with the rewards for their
// score so far; the early return avoids opening a transaction when no person is down.
void Match::EliminateDowned() {
    for (auto& contestant : contestants)
        if (!contestant.out && contestant.down && contestant.bot) contestant.out = true;
    if (std::none_of(contestants.begin(), contestants.end(), [](const auto& c) { return !c.out && c.down; }))
        return;
    InOneCommit(context.accounts.Db(), [this] {
        for (auto& contestant : contestants)
            if (!contestant.out && contestant.down) Settle(contestant, false, "game/left");
    });
}

// Without people left the match ends whatever the bots do. Versus plays all its rounds; the other
// modes also stop when one contestant or none is left, and bots count as contestants there.
bool Match::Finished() const {
    const auto alive =
        std::count_if(contestants.begin(), contestants.end(), [](const auto& c) { return !c.out; });
    const bool people =
        std::any_of(contestants.begin(), contestants.end(), [](const auto& c) { return !c.bot && !c.out; });
    if (!people) return true;
    if (mode == GameMode::Versus) return round >= Rounds();
    return alive <= 1 || round >= Rounds();
}

// Picks the winner, settles all people still in and reports the end. A tie goes to the contestant
// who comes first in the list, as only a higher score replaces the one found. Bots can win; then
// every remaining person gets "game/finished".
void Match::Finish() {
    Contestant* winner = nullptr;
    for (auto& contestant : contestants)
        if (!contestant.out && (!winner || contestant.score > winner->score)) winner = &contestant;
    phase = Phase::Over;
    InOneCommit(context.accounts.Db(), [this, winner] {
        if (winner && !winner->bot) {
            // Added after the winner is chosen, so the bonus raises the rewards but does not
            // decide the match. Settling the winner marks them out, which keeps the loop below
            // from paying them twice.
            winner->score += Rewards::kVictoryPoints;
            Settle(*winner, true, "game/victory");
        }
        for (auto& contestant : contestants)
            if (!contestant.bot && !contestant.out) Settle(contestant, false, "game/finished");
    });
    Platform::Log::Info("Match {} is over; {} won", id, winner ? winner->handle : std::string("nobody"));
    context.scheduler.Cancel(phaseTimer);
    // Scheduled and not called here, because the owner may drop the match in onOver while its
    // methods are still running. The callback and id are copied, so the step does not need the
    // match to exist.
    context.scheduler.At(Now(), [onOver = context.onOver, id = id] { onOver(id); });
}

// Pays one person and takes them out of the match. Callers pass only people who are not out yet,
// and setting out at once keeps later loops from settling them again. Experience is read before
// RecordMatch, so the rewards are worked out from its value before this match. Without an account
// nothing is stored, but the result is still built.
Json Match::Settle(Contestant& person, bool won, const std::string& type) {
    person.out = true;
    context.scheduler.Cancel(person.timer);
    const auto account = context.accounts.Find(person.id);
    const MatchRewards rewards = Rewards::ForScore(person.score, account ? account->exp : 0);
    if (account) {
        context.accounts.RecordMatch(person.id, won, rewards.score, rewards.exp);
        context.accounts.Credit(
            person.id,
            {rewards.gems + rewards.levels.gems, rewards.logic + rewards.levels.logic, rewards.levels.tickets,
             rewards.levels.skips, rewards.levels.surveys, rewards.levels.reduces, rewards.levels.retries});
    }
    Json data = rewards.Push();
    // Leave passes an empty type because it puts the returned data into its own reply.
    if (!type.empty()) Send(person, type, data);
    return data;
}

Reply Match::Leave(std::uint32_t userId) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out) return Reply::Error("game/invalid");
    Json data = Settle(*person, false, "");
    Platform::Log::Info("Player {} left match {}", userId, id);
    EndIfNobodyLeft();
    return Reply::Ok("game/left", std::move(data));
}

// While people remain, the one who left may have been the last one the others waited for, so the
// round or trial is checked again. With nobody left the match ends without Finish: there is no
// winner to name and everyone has been settled already.
void Match::EndIfNobodyLeft() {
    if (std::any_of(contestants.begin(), contestants.end(), [](const auto& c) { return !c.bot && !c.out; })) {
        if (phase == Phase::Question && mode != GameMode::TimeTrial) MaybeCloseEarly();
        if (mode == GameMode::TimeTrial && phase == Phase::Question) After(0, &Match::TrialCheckEnd);
        return;
    }
    phase = Phase::Over;
    context.scheduler.Cancel(phaseTimer);
    context.scheduler.At(Now(), [onOver = context.onOver, id = id] { onOver(id); });
}

// Also answers people who are out, so they can follow the standings until the match is over.
// "players" lists all contestants, while "playerCount" counts only those still in, bots included.
Reply Match::Load(std::uint32_t userId) const {
    const Contestant* self = Find(userId);
    if (!self || self->bot || phase == Phase::Over) return Reply::Error("game/invalid");
    Json data = {{"mode", static_cast<int>(mode)}};
    if (mode == GameMode::Category) data["category"] = category;
    // Every player polls the standings between rounds: the members are set one by one, which costs
    // far less than building each object from an initialiser list.
    Json players = Json::array();
    players.get_ref<Json::array_t&>().reserve(contestants.size());
    int left = 0;
    for (const auto& contestant : contestants) {
        if (!contestant.out) ++left;
        Json& player = players.emplace_back(Json::object());
        player["id"] = contestant.id;
        player["handle"] = contestant.handle;
        player["host"] = false;
        player["joined"] = contestant.bot || contestant.joined;
        player["score"] = contestant.score;
        player["bot"] = contestant.bot;
    }
    data["players"] = std::move(players);
    data["playerCount"] = left;
    // The round to take up after a restart: only a question the player can still answer.
    if (self->question != 0 && !self->out && phase == Phase::Question && !self->answered &&
        !self->trialDone && Now() < self->deadline) {
        data["round"] = RoundOf(*self);
        data["timer"] = self->deadline;
        data["bonus"] = Bonus();
        context.bank.AddContent(data, self->question);
    }
    return Reply::Ok("game/loaded", std::move(data));
}

// Brings a returning player up to date. A restarted client knows nothing of the match and gets
// "game/started" again; a client that only lost its connection gets just the push that still
// matters, and a question only while its deadline has not passed.
void Match::Resend(std::uint32_t userId, bool restarted) {
    Contestant* person = Find(userId);
    if (!person || person->bot || person->out || phase == Phase::Over) return;
    if (restarted) {
        // The client's own resumption then joins and loads the current round.
        Send(*person, "game/started", StartedPush());
        if (phase == Phase::Pregame) Send(*person, "game/pregame", {{"game", id}});
        return;
    }
    if (phase == Phase::Pregame) Send(*person, "game/pregame", {{"game", id}});
    if (phase == Phase::Question && !person->answered && !person->trialDone && Now() < person->deadline)
        Send(*person, "game/question", QuestionPush(*person));
}

// Counts what contestants of this match, bots included, chose for the player's question. Each
// option is listed: if two chose answer 11 and nobody 12, the counts are 2 and 0. It works after
// the player has answered too, as the question stays set.
Reply Match::Survey(std::uint32_t userId) const {
    const Contestant* person = Find(userId);
    if (!person || person->bot || person->out || person->question == 0) return Reply::Error("game/invalid");
    const BankQuestion* question = context.bank.Question(person->question);
    const auto counts = chosen.find(person->question);
    Json survey = Json::array();
    for (const auto& answer : question->answers) {
        int count = 0;
        if (counts != chosen.end())
            if (const auto found = counts->second.find(answer.id); found != counts->second.end())
                count = found->second;
        survey.push_back({{"id", answer.id}, {"count", count}});
    }
    return Reply::Ok("lifeline/survey", {{"survey", std::move(survey)}});
}

// The question a lifeline may act on, or nothing if the player can no longer use it. The grace
// time does not apply here, unlike in Answer.
std::optional<std::int64_t> Match::LifelineQuestion(std::uint32_t userId) const {
    const Contestant* person = Find(userId);
    if (!person || person->bot || person->out || phase != Phase::Question) return std::nullopt;
    if (person->answered || person->trialDone || Now() > person->deadline) return std::nullopt;
    return person->question;
}

// Gives one player another question with the full answer time and no introduction. Returns false
// with nothing changed when no lifeline is possible or the bank has no other question.
bool Match::Refresh(std::uint32_t userId, Json& data) {
    Contestant* person = Find(userId);
    if (!person || !LifelineQuestion(userId)) return false;
    std::vector<std::int64_t> exclude = questions;
    // The current question may itself come from an earlier refresh and so be missing from the
    // match's list; without this line it could be drawn again.
    exclude.push_back(person->question);
    const auto other =
        context.bank.DrawOther(mode == GameMode::Category ? category : 0, exclude, context.random);
    if (!other) return false;
    person->question = *other;
    person->shownAt = Now();
    person->deadline =
        Now() + (mode == GameMode::TimeTrial ? context.timings.trialAnswerTime : context.timings.answerTime);
    if (mode == GameMode::TimeTrial) {
        TrialNext(*person, false, nullptr);  // a new deadline timer for the refreshed question
    } else {
        // The player now has a later deadline than the others, so the round must stay open until
        // the latest one. If the others end at 13000 and this player at 18000, it closes at 18000
        // plus the grace time.
        std::int64_t last = 0;
        for (const auto& contestant : contestants)
            if (!contestant.out) last = std::max(last, contestant.deadline);
        After(last + context.timings.grace - Now(), &Match::CloseRound);
    }
    data["round"] = RoundOf(*person);
    data["timer"] = person->deadline;
    data["bonus"] = Bonus();
    context.bank.AddContent(data, person->question);
    return true;
}

// The phase stays Question for the whole trial and no common closing timer is set. Each person
// advances by answers, skips or their own deadline timer, each bot by the chain of timers started
// here.
void Match::StartTrial() {
    phase = Phase::Question;
    round = 1;
    for (auto& contestant : contestants) {
        if (contestant.out) continue;
        if (!contestant.bot) {
            TrialNext(contestant, true, nullptr);
            continue;
        }
        contestant.question = questions.front();
        contestant.shownAt = Now() + context.timings.roundIntro;
        contestant.deadline = contestant.shownAt + context.timings.trialAnswerTime;
        const std::int64_t delay = std::uniform_int_distribution<std::int64_t>(
            context.timings.botMinDelay, context.timings.botMaxDelay)(context.random);
        contestant.timer =
            context.scheduler.At(contestant.shownAt + delay, [self = weak_from_this(), bot = contestant.id] {
                if (auto match = self.lock(); match && !match->Over()) match->TrialBot(bot);
            });
    }
}

// Moves a contestant to the question at trialIndex and starts its deadline timer; callers raise
// the index first when a question is done. With reply the question goes into that answer and
// starts at once; withIntro it is pushed and starts after the introduction. With neither, as after
// a refresh, question and deadline stay and only the timer is renewed.
void Match::TrialNext(Contestant& contestant, bool withIntro, Json* reply) {
    context.scheduler.Cancel(contestant.timer);
    if (contestant.trialIndex >= questions.size()) {
        contestant.trialDone = true;
        return;
    }
    // A refreshed question stays until answered; TrialNext after a refresh keeps it.
    if (reply || withIntro) contestant.question = questions[contestant.trialIndex];
    if (reply || withIntro) {
        contestant.shownAt = Now() + (withIntro ? context.timings.roundIntro : 0);
        contestant.deadline = contestant.shownAt + context.timings.trialAnswerTime;
    }
    contestant.answered = false;
    // Remembered by the timer, so that it counts a miss only if the player is still at this
    // question when it fires.
    const std::size_t index = contestant.trialIndex;
    contestant.timer = context.scheduler.At(
        contestant.deadline + context.timings.grace, [self = weak_from_this(), who = contestant.id, index] {
            auto match = self.lock();
            if (!match || match->Over()) return;
            if (const Contestant* late = match->Find(who); late && late->trialIndex == index)
                match->TrialTimeout(who);
        });
    if (reply) {
        (*reply)["round"] = RoundOf(contestant);
        (*reply)["timer"] = contestant.deadline;
        context.bank.AddContent(*reply, contestant.question);
    } else if (withIntro) {
        Send(contestant, "game/question", QuestionPush(contestant));
    }
}

// Runs when the deadline and the grace time have passed without an answer. It counts a miss and
// pushes the next question, so a silent player still reaches the end and cannot hold up the match.
void Match::TrialTimeout(std::uint32_t userId) {
    Contestant* person = Find(userId);
    if (!person || person->out || person->answered || person->trialDone) return;
    Score(*person, 0);
    ++person->trialIndex;
    TrialNext(*person, true, nullptr);
    TrialCheckEnd();
}

// Plays the bot's current question and plans its next turn. TrialCheckEnd also calls it directly,
// so the pending timer is cancelled first; otherwise the bot would play a turn too many.
void Match::TrialBot(std::uint32_t botId) {
    Contestant* bot = Find(botId);
    if (!bot || bot->out || bot->trialDone) return;
    context.scheduler.Cancel(bot->timer);
    bot->answered = false;
    BotAnswer(botId);
    ++bot->trialIndex;
    if (bot->trialIndex >= questions.size()) {
        bot->trialDone = true;
        return;
    }
    const std::int64_t delay = std::uniform_int_distribution<std::int64_t>(
        context.timings.botMinDelay, context.timings.botMaxDelay)(context.random);
    bot->question = questions[bot->trialIndex];
    bot->shownAt = Now();
    bot->deadline = Now() + context.timings.trialAnswerTime;
    bot->timer = context.scheduler.At(Now() + delay, [self = weak_from_this(), botId] {
        if (auto match = self.lock(); match && !match->Over()) match->TrialBot(botId);
    });
}

// Ends the trial once each person is done or out. Several paths may call it for the same event;
// after Finish the phase is Over, so a second call returns at the top.
void Match::TrialCheckEnd() {
    if (phase != Phase::Question) return;
    if (!std::all_of(contestants.begin(), contestants.end(),
                     [](const auto& c) { return c.bot || c.out || c.trialDone; }))
        return;
    // The people are done: the bots play their remaining questions at once.
    for (auto& contestant : contestants) {
        if (!contestant.bot || contestant.out) continue;
        while (!contestant.trialDone) TrialBot(contestant.id);
        context.scheduler.Cancel(contestant.timer);
    }
    Finish();
}

}  // namespace Server
