// Trivia::GameManager: the controller of the one match the player takes part in. It keeps the match's
// id, mode, players, current question and running score; handles the server's match pushes; sends the
// player's answers, skips, readiness and ad completions; and moves the match screens through a match:
// match found, pre-game, one round after another, and the end (victory, post-game, left, kicked).
// The screens draw and animate; this class decides when each opens and what it is given.
//
// Pushes that cannot be played are refused with an error log line and a way out that never leaves
// the player on a screen for ever:
//  - a question without a question member, without answers, with more than four, or with two answers
//    of one id: "game/skip" is sent (the round counts as missed) and the standings open; they poll
//    "game/load" until the next push, and a match that is gone there goes back to the main menu;
//  - a question whose deadline has passed: the time-out path at once (skip, "Time's Up!");
//  - a question whose deadline passed during its round intro: the screen opens with its time up and
//    no answer to tap, "Time's Up!" follows, and no skip goes out (the server scores the miss itself
//    when it closes the round, and a late skip could land on the next question);
//  - a push naming another match ("game" in its data) than the running one: ignored;
//  - another player's answer from someone not in the match: ignored;
//  - an end-of-match push with odd rewards: what reads is shown, the rest counts as 0 / none.
// Main thread only: handlers run in the link's dispatch; sounds, windows and profiles call back there.
#pragma once

#include "match/GameMember.h"
#include "match/LevelReward.h"
#include "match/PointEntry.h"
#include "match/TriviaData.h"
#include "net/APIResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GameQuestionWindow;

namespace Trivia {

class GameManager {
  public:
    static constexpr std::int32_t MissPenalty = 250;
    static constexpr std::int32_t VictoryPoints = 500;
    static constexpr std::int32_t DefaultReviveCost = 50;

    // Created on first use, which registers the eleven match push handlers; lives until the process
    // ends.
    static GameManager& Instance();

    bool HasGame() const { return gameId != -1; }
    std::int64_t GameId() const { return gameId; }
    const std::vector<GameMember>& Players() const { return players; }

    // The player created, joined or was placed in the match `id` (lobby, invitation, queue).
    void SetGame(std::int64_t id);
    // The match is over or gone for the player.
    void ClearGame();
    // Refreshes mode, category, players and role from the server, then calls onLoaded. Without a match,
    // or on an error reply, onLoaded is not called.
    void Load(std::function<void()> onLoaded);
    // The player's choice for `question` (none: the time ran out). skipAudio keeps the verdict silent.
    void SubmitAnswer(std::shared_ptr<TriviaQuestion> question, const TriviaAnswer* answer, bool skipAudio);

    // The question screen of the current mode ("BattleQuestion" in Battle, else "VersusQuestion").
    std::string_view QuestionWindowId() const;
    GameQuestionWindow* QuestionScreen() const;
    // Takes up a running match after a restart with the round of the server's "game/load" reply
    // ("bonus" and the question content in `data`). Start-up calls it at the first sign-in, with the
    // loading screen already covering and the bonus sound played.
    void Resume(std::int32_t round, std::int64_t due, const nlohmann::ordered_json& data);

    // ---- Push handlers
    void OnGameUpdate(const Quarvel::API::APIResponse& push);
    // A client that started over is told of the lobby it is in: it becomes the current game again.
    void ResumeLobby(const nlohmann::ordered_json& data);
    void OnGameStarted(const Quarvel::API::APIResponse& push);
    void OnPreGame(const Quarvel::API::APIResponse& push);
    void OnQuestionReceived(const Quarvel::API::APIResponse& push);
    void OnAnswerReceived(const Quarvel::API::APIResponse& push);
    void OnAdReceived(const Quarvel::API::APIResponse& push);
    void OnGameLeft(const Quarvel::API::APIResponse& push);
    void OnInviteReceived(const Quarvel::API::APIResponse& push);
    void OnGameVictory(const Quarvel::API::APIResponse& push);
    void OnGameFinished(const Quarvel::API::APIResponse& push);
    void OnGameKicked(const Quarvel::API::APIResponse& push);

    // ---- State read by the match screens
    std::int64_t gameId = -1;
    GameMode gameMode = GameMode::None;
    std::int32_t categoryId = 0;
    std::vector<GameMember> players;
    Role role = Role::Host;
    std::shared_ptr<TriviaQuestion> question;
    bool bonus = false;
    std::int32_t gameScore = 0;  // never below 0
    std::vector<PointEntry> pointEntries;
    std::int32_t reviveCost = DefaultReviveCost;

  private:
    GameManager();

    // Adds points to the match score, never below 0, and lists them.
    void AddPoints(ScoreType type, std::int32_t points);
    // False (and a log line) when the push names a match other than the running one.
    bool ForThisGame(const Quarvel::API::APIResponse& push, const char* what) const;
    void PlayPreGameChain(std::vector<std::string> sounds, std::size_t next, std::uint64_t mine);
    void PregameFinished(std::uint64_t mine);
    void Unduck();
    // `covered`: the loading screen is up already (a resumption).
    void PlayRound(std::int32_t round, std::int64_t due, const TriviaData& content, bool covered);
    void RefuseRound(const std::string& why);
    void AfterVerdict(bool correct, std::int32_t nextRound, std::int64_t nextDue,
                      std::shared_ptr<TriviaData> next);
    void ShowPostGame(const MatchRewards& rewards);
    void BackToMenu();
    void StopStandings();
    // The server went on past the ad break (a question, the match's end): an interstitial still on
    // screen is taken away, and its late close tells the server nothing.
    void EndAdBreak();

    // What a cover of the loading screen runs once it covers. An opening overtaken elsewhere leaves
    // its callback to the next cover, when a newer match may be on: then it does nothing.
    std::function<void()> ForThisMatch(std::function<void()> action);

    bool running = false;        // "game/started" came for gameId and the match has not ended
    std::uint64_t starts = 0;    // "game/started" pushes so far
    bool ducked = false;         // the pre-game ducked the music and has not undone it
    std::uint64_t chain = 0;     // bumped when a pre-game introduction must stop
    std::uint64_t adBreaks = 0;  // "game/ad" pushes so far
    bool adBreakOpen = false;    // the latest break waits for its advertisement
    // The question whose round the server has ended (its ad break came): a time-out the screen
    // notices later is the server's miss already, and a skip would only be refused.
    std::shared_ptr<TriviaQuestion> closedQuestion;
};

}  // namespace Trivia
