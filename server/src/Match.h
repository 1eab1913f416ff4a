// Match: one running match on the road from "game/started" to its end — joins, the pre-game and
// its readiness, question rounds with their deadlines, answers and points, bots, elimination and
// revives (Battle, Category), bonus rounds, the ad break, the per-player question chain of Time
// Trial, and the results with rewards. Every step runs on the game strand; timed steps go through
// the scheduler and hold the match only weakly.
#pragma once

#include "Json.h"
#include "MatchContext.h"
#include "Reply.h"
#include "Scheduler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Server {

struct Contestant {
    std::uint32_t id = 0;
    std::string handle;
    bool bot = false;
    int accuracy = 0;        // bots: the chance in percent of a right answer
    std::int64_t team = -1;  // teammates see each other's answers in Battle
    bool joined = false, ready = false, adDone = true;
    std::int64_t score = 0;  // never below 0
    bool out = false;        // eliminated, left or settled: takes no more part
    bool down = false;       // wrong or missed in an elimination round; out next round unless revived
    int revives = 0;
    // The question this contestant plays now: the round's, a refreshed one, or its Time Trial place.
    std::int64_t question = 0;
    std::int64_t shownAt = 0;  // when the question became answerable
    std::int64_t deadline = 0;
    bool answered = false;
    std::size_t trialIndex = 0;  // Time Trial: the place in the question list
    bool trialDone = false;
    Scheduler::TaskId timer = 0;  // Time Trial: this contestant's deadline
};

class Match : public std::enable_shared_from_this<Match> {
  public:
    static constexpr int kRounds = 10;             // Versus, Time Trial
    static constexpr int kEliminationRounds = 20;  // Battle, Category: the longest match
    static constexpr int kBonusEvery = 5;
    static constexpr std::int64_t kReviveBaseCost = 50;
    static constexpr std::int64_t kMissPenalty = 250;
    static constexpr std::int64_t kWrongPenalty = 100;

    Match(MatchContext& context, std::int64_t id, GameMode mode, std::int64_t category,
          std::vector<Contestant> contestants);

    std::int64_t Id() const { return id; }
    GameMode Mode() const { return mode; }
    bool Over() const { return phase == Phase::Over; }
    // A person who still takes part.
    bool Has(std::uint32_t userId) const;
    // Every person (no bot) who still takes part, in seat order.
    std::vector<std::uint32_t> People() const;
    // Pushes "game/started" to every person (tickets: their counts after paying) and waits for joins.
    void Start(const std::map<std::uint32_t, std::int64_t>& tickets);
    // Sends a player who signed in again what the client needs to take the match up again: a
    // restarted client is told the match ("game/started") and loads the round itself; a reconnected
    // one gets the pre-game or the open question again.
    void Resend(std::uint32_t userId, bool restarted);

    Reply Join(std::uint32_t userId);
    Reply Ready(std::uint32_t userId);
    Reply Answer(std::uint32_t userId, std::int64_t answerId);
    Reply Skip(std::uint32_t userId);
    Reply Revive(std::uint32_t userId);
    Reply AdFinished(std::uint32_t userId);
    Reply Leave(std::uint32_t userId);
    Reply Load(std::uint32_t userId) const;
    Reply Survey(std::uint32_t userId) const;
    // The question the player may use a lifeline on now, or nothing.
    std::optional<std::int64_t> LifelineQuestion(std::uint32_t userId) const;
    // Gives the player another question with a fresh deadline; adds round, timer, bonus and the
    // content to data. False when there is no other question.
    bool Refresh(std::uint32_t userId, Json& data);

  private:
    enum class Phase { Joining, Pregame, Question, Between, Ad, Over };

    Contestant* Find(std::uint32_t userId);
    const Contestant* Find(std::uint32_t userId) const;
    bool Elimination() const { return mode == GameMode::Battle || mode == GameMode::Category; }
    bool Bonus() const { return mode != GameMode::TimeTrial && round % kBonusEvery == 0; }
    // The most rounds this match plays (Time Trial: its questions).
    int Rounds() const;
    int RoundOf(const Contestant& contestant) const;
    std::int64_t Now() const { return context.now(); }

    void After(std::int64_t delay, void (Match::*step)());
    void Send(const Contestant& person, const std::string& type, const Json& data);
    void SendToPeople(const std::string& type, const Json& data, std::uint32_t except = 0);
    Json QuestionPush(const Contestant& contestant) const;
    Json StartedPush() const;

    void BeginPregame();
    void StartRound();
    void BotAnswer(std::uint32_t botId);
    // Scores one answer (0: none in time) and tells the others; returns the points.
    std::int64_t Score(Contestant& contestant, std::int64_t answerId);
    void MaybeCloseEarly();
    void CloseRound();
    void AfterAd();
    void EliminateDowned();
    bool Finished() const;
    void Finish();
    // Pays out and records the match for one person, pushes type (when not empty), returns the data.
    Json Settle(Contestant& person, bool won, const std::string& type);
    void EndIfNobodyLeft();

    void StartTrial();
    void TrialNext(Contestant& contestant, bool withIntro, Json* reply);
    void TrialTimeout(std::uint32_t userId);
    void TrialBot(std::uint32_t botId);
    void TrialCheckEnd();

    MatchContext& context;
    const std::int64_t id;
    const GameMode mode;
    const std::int64_t category;
    std::vector<Contestant> contestants;
    std::vector<std::int64_t> questions;  // one per round (Time Trial: the shared list)
    Phase phase = Phase::Joining;
    int round = 0;
    Scheduler::TaskId phaseTimer = 0;
    bool adShown = false;
    std::map<std::int64_t, std::map<std::int64_t, int>> chosen;  // question -> answer -> how many
};

}  // namespace Server
