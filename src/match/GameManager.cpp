// Trivia::GameManager: the match pushes, the player's answers and the course of the match screens.
#include "match/GameManager.h"

#include "match/LoadingCover.h"
#include "match/TriviaManager.h"
#include "match/screens/GameInviteWindow.h"
#include "match/screens/GameMidRoundWindow.h"
#include "match/screens/GamePostGameWindow.h"
#include "match/screens/GamePreGameWindow.h"
#include "match/screens/GameQuestionWindow.h"
#include "match/screens/GameResultWindow.h"
#include "match/screens/GameVictoryWindow.h"
#include "match/screens/GameViewWindow.h"
#include "match/screens/GameWindow.h"
#include "match/screens/VersusModeWindow.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileManager.h"
#include "store/AdManager.h"

#include <fmt/format.h>

#include <algorithm>

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
using Quarvel::UI::Window;
namespace Messages = Quarvel::API::Messages;
using Sounds = Quarvel::Audio::Sounds::SoundManager;
using Music = Quarvel::Audio::Music::MusicManager;

namespace Trivia {
namespace {

// Toggles a window; one that does not exist is logged by the manager and `onDone` runs at once, so a
// chain waiting on it goes on.
void Toggle(std::string_view id, bool state, DisableMode mode, bool fade, float time,
            std::function<void()> onDone = {}) {
    auto& ui = UIManager::Instance();
    if (Window* window = ui.GetWindow(id)) {
        ui.ToggleWindow(window, state, mode, fade, time, std::move(onDone));
        return;
    }
    Log::Error("Failed to Toggle Window ID: {} because it doesn't exist!", id);
    if (onDone) onDone();
}

// A window the manager does not know counts as closed, so callers can ask about an id without a
// null check of their own.
bool IsOpen(std::string_view id) {
    Window* window = UIManager::Instance().GetWindow(id);
    return window && window->Active();
}

// Closes every window beside `window` under its parent, `window` included.
void CloseFamily(Window& window) {
    Window* parent = window.parent.Get();
    if (!parent) {
        // A window without a parent has no family to walk, so it alone is closed.
        UIManager::Instance().ToggleWindow(&window, false, DisableMode::None, true, 0);
        return;
    }
    // Walks a copy of the child list, so a toggle that changes the parent's children cannot
    // invalidate the loop. Entries whose window is gone are skipped.
    for (const auto& child : std::vector(parent->children))
        if (Window* sibling = child.Get())
            UIManager::Instance().ToggleWindow(sibling, false, DisableMode::None, true, 0);
}

void PlaySound(const std::string& name, float delay = 0, std::function<void()> onDone = {}) {
    // The manager hands its callback a pointer that the callers here have no use for, so it is
    // dropped. An empty onDone must be tested first: calling an empty std::function throws.
    Sounds::Instance().PlaySound(name, delay, false, [onDone = std::move(onDone)](const auto*) {
        if (onDone) onDone();
    });
}

void StopMusic() {
    Music::Instance().StopAll(true, 1, false);
}

void ShowReturnToGame(bool show) {
    if (auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->ShowReturnToGame(show);
}

std::int64_t OwnId() {
    // The loaded profile comes first; before there is one, the user id in the stored player data
    // stands in.
    if (auto local = ProfileManager::Instance().LocalProfile()) return local->id;
    return Player::Instance().database.online.userId;
}

// Battle gives six names, from "game_intro" to "game_last". None keeps just the two opening ones,
// and because "game_last" is then not at the end, PlayPreGameChain stops without reporting the
// player ready.
std::vector<std::string> PreGameChain(GameMode mode) {
    std::vector<std::string> chain = {"game_intro", "game_welcome"};
    switch (mode) {
        case GameMode::Battle:
            chain.insert(chain.end(), {"battle_predesc", "battle_desc", "will_it_be_you", "game_last"});
            break;
        case GameMode::TimeTrial:
            chain.insert(chain.end(), {"timetrial_desc", "game_last"});
            break;
        case GameMode::Versus:
        case GameMode::Category:
            chain.insert(chain.end(), {"versus_desc", "game_last"});
            break;
        case GameMode::None:
            break;
    }
    return chain;
}

}  // namespace

GameManager& GameManager::Instance() {
    static GameManager instance;
    return instance;
}

GameManager::GameManager() {
    auto& link = Quarvel::API::API::Instance();
    // The handlers capture a bare `this`, which relies on the object being the static in
    // Instance(), alive for as long as pushes can arrive. A new push type needs a row here to
    // reach its method.
    const std::pair<const char*, void (GameManager::*)(const APIResponse&)> handlers[] = {
        {Messages::GameUpdate, &GameManager::OnGameUpdate},
        {Messages::GameStarted, &GameManager::OnGameStarted},
        {Messages::GamePregame, &GameManager::OnPreGame},
        {Messages::GameQuestion, &GameManager::OnQuestionReceived},
        {Messages::GameAnswer, &GameManager::OnAnswerReceived},
        {Messages::GameAd, &GameManager::OnAdReceived},
        {Messages::GameLeft, &GameManager::OnGameLeft},
        {Messages::GameInvite, &GameManager::OnInviteReceived},
        {Messages::GameVictory, &GameManager::OnGameVictory},
        {Messages::GameFinished, &GameManager::OnGameFinished},
        {Messages::GameKicked, &GameManager::OnGameKicked},
    };
    for (const auto& [type, handler] : handlers)
        // An init-capture: clang 14 (the fuzz build) cannot capture a structured binding.
        link.RegisterHandler(type,
                             [this, method = handler](const APIResponse& push) { (this->*method)(push); });
}

std::string_view GameManager::QuestionWindowId() const {
    return GameQuestionWindow::IdForMode(static_cast<std::int32_t>(gameMode));
}

GameQuestionWindow* GameManager::QuestionScreen() const {
    return UIManager::Instance().GetWindow<GameQuestionWindow>(QuestionWindowId());
}

void GameManager::SetGame(std::int64_t id) {
    players.clear();
    gameId = id;
    // False until OnGameStarted, which marks this as a lobby and not a match in play:
    // OnInviteReceived still takes invitations in this state.
    running = false;
    ShowReturnToGame(true);
    if (auto* lobby = UIManager::Instance().GetWindow<GameViewWindow>("GameView")) lobby->Clear();
}

void GameManager::ClearGame() {
    players.clear();
    // -1 is the value HasGame() tests for. `starts` is left alone on purpose of the end handlers:
    // a callback they wrapped with ForThisMatch just before this call still runs and opens its
    // screen.
    gameId = -1;
    running = false;
    ShowReturnToGame(false);
    EndAdBreak();
    // A pre-game introduction or a round intro under way ends with the match.
    ++chain;
    if (auto* game = UIManager::Instance().GetWindow<GameWindow>("Game")) game->Stop();
}

// Rejects a push only when both ids are known and differ. With gameId 7, a push naming 9 is
// refused; one naming 7 or no match passes, and so does any push while no match is held.
bool GameManager::ForThisGame(const APIResponse& push, const char* what) const {
    const auto named = DataReader::Int64(DataReader::Data(push), "game");
    if (!named || !HasGame() || *named == gameId) return true;
    Log::Warning("Ignoring the {} of match {} during match {}", what, *named, gameId);
    return false;
}

// Stores the value of `starts` at wrapping time and compares it when the callback runs. Wrapped at
// 3 and run after another OnGameStarted made it 4, the action is dropped. ClearGame does not count
// as a new match here.
std::function<void()> GameManager::ForThisMatch(std::function<void()> action) {
    return [this, at = starts, action = std::move(action)] {
        if (at == starts) action();
    };
}

// The floor applies to the running total only; the entry keeps the full amount. At a score of 100,
// adding -250 leaves gameScore at 0 while the listed entry still says -250.
void GameManager::AddPoints(ScoreType type, std::int32_t points) {
    gameScore = std::max(0, gameScore + points);
    pointEntries.push_back({type, points});
}

// ---- Match start and pre-game

void GameManager::OnGameStarted(const APIResponse& push) {
    if (!push.hasData) return;
    const auto& data = DataReader::Data(push);
    const auto id = DataReader::Int64(data, "id");
    if (!id) {
        Log::Error("Match start without a match id; ignored");
        return;
    }
    // The last match's break may still be open when its end push never came: it ends here, and the
    // old match hears nothing late.
    EndAdBreak();
    gameId = *id;
    running = true;
    // From here on, callbacks that ForThisMatch wrapped during the previous match do nothing.
    ++starts;
    gameMode = static_cast<GameMode>(DataReader::Int32(data, "mode", 0));
    // A push without a category leaves the earlier categoryId standing, unlike the mode, which
    // falls back to 0.
    if (const auto category = DataReader::Int32(data, "category")) categoryId = *category;
    gameScore = 0;
    if (const auto tickets = DataReader::Int32(data, "tickets")) {
        if (auto local = ProfileManager::Instance().LocalProfile()) local->tickets = *tickets;
    }
    // QuestionScreen() picks the window by gameMode, so this lookup has to come after the mode is
    // read; earlier it would clear the screen of the last match's mode.
    if (auto* screen = QuestionScreen()) {
        screen->ClearScore();
        CloseFamily(*screen);
    }
    pointEntries.clear();
    StopMusic();
    PlaySound("game_found");

    // The members and the join do not wait for the notice to finish opening: a restarted client gets
    // its round at once, and the round intro closes the notice before that, which would drop them.
    Toggle("QueueFound", true, DisableMode::Others, false, 0.5f);
    players.clear();
    if (const auto* members = DataReader::Array(data, "players")) {
        for (const auto& member : *members) {
            const auto userId = DataReader::Int64(member, "id");
            // A member without an id could not be matched to later answers, so it is left out
            // while the rest of the list is still used.
            if (!userId) {
                Log::Warning("Match member without an id; left out");
                continue;
            }
            players.push_back({Role::Player, *userId, DataReader::String(member, "handle", ""), false,
                               DataReader::Bool(member, "bot", false)});
        }
    }
    Log::Info("Joining Game {}, Mode: {}", gameId, GameModeName(gameMode));
    // Battle has no strip of player scores, here or in the answer handlers. For the other modes it
    // is drawn after `players` is complete.
    if (gameMode != GameMode::Battle) {
        if (auto* versus = UIManager::Instance().GetWindow<VersusModeWindow>(GameQuestionWindow::VersusId)) {
            versus->Clear();
            versus->RenderPlayers();
        }
    }
    // The join goes out last, when id, mode and members are in place, so a round the server sends
    // in reply meets the state of this match.
    APIMessage(Messages::GameJoin, {{"game", gameId}}).Send();
}

void GameManager::OnPreGame(const APIResponse& push) {
    if (!ForThisGame(push, "pre-game")) return;
    // Each introduction takes its own number. A question, ClearGame or another pre-game push bumps
    // `chain`, and every callback below that still holds the old number stops at its comparison.
    const std::uint64_t mine = ++chain;
    LoadingCover::Cover([this, mine] {
        if (mine != chain) return;  // the first round or the end came first and took the screen
        Music::Instance().PlaySongByGroupName("lobby");
        Toggle("QueueFound", false, DisableMode::None, false, 0.5f);
        Toggle("PreGameOffer", false, DisableMode::None, false, 0.5f);
        if (auto* lobby = UIManager::Instance().GetWindow<GamePreGameWindow>("GamePreGame")) lobby->Clear();
        Toggle("GamePreGame", true, DisableMode::None, false, 3);
        LoadingCover::Uncover([this, mine] {
            // Checked again because uncovering takes time of its own: a round that began meanwhile
            // must not find the music ducked and the introduction starting to speak.
            if (mine != chain) return;
            Music::Instance().Duck(0.25f);
            ducked = true;
            PlayPreGameChain(PreGameChain(gameMode), 0, mine);
        });
    });
}

// Plays one sound and calls itself from that sound's end with the next index. In TimeTrial the
// indexes 0 to 3 run from "game_intro" to "game_last"; index 4 equals the size, and
// PregameFinished follows. The number check at each step lets an overtaken chain end after the
// sound now playing.
void GameManager::PlayPreGameChain(std::vector<std::string> sounds, std::size_t next, std::uint64_t mine) {
    if (mine != chain) return;
    if (next == sounds.size()) {
        if (!sounds.empty() && sounds.back() == "game_last") PregameFinished(mine);
        return;
    }
    // Copied out because `sounds` is moved into the callback in the same call. Arguments are
    // evaluated in no fixed order, so reading sounds[next] there could find the vector already
    // emptied.
    const std::string name = sounds[next];
    PlaySound(name, next == 0 ? 0 : 0.25f,
              [this, sounds = std::move(sounds), next, mine] { PlayPreGameChain(sounds, next + 1, mine); });
}

void GameManager::PregameFinished(std::uint64_t mine) {
    // The offer waits for the server to confirm readiness. On an error or another reply type
    // nothing opens and the music stays ducked; the next question's Unduck raises it.
    APIMessage(Messages::GameReady, {{"game", gameId}}).Send([this, mine](const APIResponse& reply) {
        if (reply.isError || reply.type != Quarvel::API::Replies::GameReady) return;
        if (mine != chain) return;  // the round began meanwhile: no offer over it
        Log::Info("We're ready to play!");
        PlaySound("special_offer", 0.75f, [this] { Unduck(); });
        Toggle("PreGameOffer", true, DisableMode::None, true, 0.5f);
    });
}

void GameManager::Unduck() {
    // Both the end of "special_offer" and the next question call this, in either order. The flag
    // lets the first one restore the volume and makes the second do nothing.
    if (!ducked) return;
    ducked = false;
    Music::Instance().Duck(1);
}

// ---- Rounds

void GameManager::OnQuestionReceived(const APIResponse& push) {
    if (!push.hasData) return;
    const auto& data = DataReader::Data(push);
    const std::int32_t round = DataReader::Int32(data, "round", 0);
    const std::int64_t due = DataReader::Int64(data, "timer", 0);
    bonus = DataReader::Bool(data, "bonus", false);
    EndAdBreak();
    // A pre-game introduction still speaking gives way to the round.
    ++chain;
    Unduck();
    PlayRound(round, due, TriviaManager::ProcessData(data), false);
}

// Sets the bonus flag and the content but neither gameId nor gameMode, so both must be in place
// before the call: a skip is sent with gameId, and the question screen is chosen by gameMode.
void GameManager::Resume(std::int32_t round, std::int64_t due, const nlohmann::ordered_json& data) {
    bonus = DataReader::Bool(data, "bonus", false);
    PlayRound(round, due, TriviaManager::ProcessData(data), true);
}

void GameManager::PlayRound(std::int32_t round, std::int64_t due, const TriviaData& content, bool covered) {
    // The content is checked before `question` is replaced, and the code below relies on it: from
    // here on the question pointer is used without a null test.
    if (const std::string problem = content.Problem(); !problem.empty()) {
        RefuseRound(problem);
        return;
    }
    StopMusic();
    // Set before the deadline check and the cover, since both the miss path and `play` compare
    // against it to tell whether their round is still the current one.
    question = content.question;
    if (round == 1 && !covered) PlaySound("time_to_play");
    // Positive or zero means the deadline has passed. With due at 10000 and the clock at 10250,
    // late is 250 and the round is a miss; at 9000 it is -1000 and the round is played. Both
    // values are Unix milliseconds, so the device clock decides.
    const std::int64_t late = Platform::Time::Instance().UnixMillis() - due;
    if (late >= 0) {
        Log::Error("Question {} arrived {} ms after its deadline; counted as missed", question->id, late);
        // This path opens no round screen, so a cover raised by start-up has to be lifted here.
        // Without `covered`, none has been raised yet.
        if (covered) LoadingCover::Uncover();
        SubmitAnswer(question, nullptr, false);
        return;
    }
    // Captures the content by value. That copy holds its own reference to the question, so
    // comparing pointers stays meaningful however late the callback runs.
    auto play = [this, round, due, content] {
        if (question != content.question) return;  // a later round took over meanwhile
        if (auto* game = UIManager::Instance().GetWindow<GameWindow>("Game")) {
            game->Play(round, due, content.category, content.topic, content.question);
            return;
        }
        Log::Error("No round screen to play question {} on", content.question->id);
    };
    if (covered) {
        play();  // start-up covered the screen and played the bonus sound itself
        return;
    }
    // Two guards work together: ForThisMatch drops the round if a new match started before the
    // screen was covered, and the check inside `play` drops it if a newer question arrived during
    // the bonus sound.
    LoadingCover::Cover(ForThisMatch([this, play] {
        if (bonus) {
            PlaySound("bonus_question", 0, play);
        } else {
            play();
        }
    }));
}

void GameManager::RefuseRound(const std::string& why) {
    Log::Error("Question refused ({}); the round counts as missed", why);
    // Without a match there is no id to skip in, so only the screens change.
    if (HasGame()) APIMessage(Messages::GameSkip, {{"game", gameId}}).Send();
    // The standings wait for the next push; a match that is gone there leads back to the main menu.
    LoadingCover::Cover([] {
        if (auto* standings = UIManager::Instance().GetWindow("GameMidRound")) {
            CloseFamily(*standings);
            UIManager::Instance().ToggleWindow(standings, true, DisableMode::None, false, 3);
        }
        // Runs even when the standings window does not exist, so the loading screen does not stay
        // up.
        LoadingCover::Uncover();
    });
}

void GameManager::OnAnswerReceived(const APIResponse& push) {
    const auto& data = DataReader::Data(push);
    const auto questionId = DataReader::Int32(data, "question");
    const auto answerId = DataReader::Int32(data, "answer");
    const auto player = DataReader::Int64(data, "player");
    const std::int32_t score = DataReader::Int32(data, "score", 0);
    const bool bot = DataReader::Bool(data, "bot", false);
    // Answers to a question other than the current one are dropped without a log line, as they are
    // ordinary latecomers after a round change. This also guards the dereference of `question`
    // further down.
    if (!question || !questionId || *questionId != question->id) return;
    if (!answerId || !player) {
        Log::Warning("Answer of another player without its answer or player; ignored");
        return;
    }
    // An empty list means the members are not known yet, as after SetGame, so the membership test
    // applies only once there are some.
    if (!players.empty() && std::none_of(players.begin(), players.end(), [&](const GameMember& member) {
            return member.userId == *player;
        })) {
        Log::Warning("Answer of player {}, who is not in match {}; ignored", *player, gameId);
        return;
    }
    const bool strip = gameMode != GameMode::Battle;
    // Runs `add` on the shown answer items whose id equals the pushed one. The screen is looked up
    // when `mark` is called, not here, because for a human player that happens only once the
    // profile has arrived. An item without an answer counts as id 0.
    auto mark = [this, answer = *answerId](const std::function<void(QuestionAnswer&)>& add) {
        auto* screen = QuestionScreen();
        if (!screen) return;
        for (const auto& slot : screen->answerItems) {
            QuestionAnswer* item = slot.Get();
            if (!item) continue;
            const std::int32_t slotId = item->Answer() ? item->Answer()->id : 0;
            Log::Info("Processing Answer {} : {}", answer, slotId);
            if (slotId == answer) add(*item);
        }
    };
    // A bot needs no profile lookup, so its score and mark go up at once, with a null profile on
    // the item.
    if (bot) {
        if (strip) {
            if (auto* versus =
                    UIManager::Instance().GetWindow<VersusModeWindow>(GameQuestionWindow::VersusId))
                versus->IncrementPlayerScore(*player, score, true);
        }
        mark([score](QuestionAnswer& item) { item.AddBot(nullptr, score); });
        return;
    }
    // Keeps the id of the question instead of reading it later: `question` may be replaced or
    // reset while the profile is fetched, and the callback compares the two before it touches the
    // score strip or the answers.
    ProfileManager::Instance().GetProfile(*player, [this, strip, mark, score, player = *player,
                                                    asked = question->id](std::shared_ptr<Profile> profile) {
        // A profile that arrives after its question was replaced marks nothing on the new one.
        if (!profile || !question || question->id != asked) return;
        if (strip) {
            if (auto* versus =
                    UIManager::Instance().GetWindow<VersusModeWindow>(GameQuestionWindow::VersusId))
                versus->IncrementPlayerScore(player, score, false);
        }
        mark([profile, score](QuestionAnswer& item) { item.AddProfile(profile, score); });
    });
}

// A null answer is a time-out and is settled locally with the fixed penalty. A chosen answer is
// sent to the server, and its reply brings the points and, in TimeTrial, the next question.
void GameManager::SubmitAnswer(std::shared_ptr<TriviaQuestion> answered, const TriviaAnswer* answer,
                               bool skipAudio) {
    // The server times a question out itself, after its grace: a time-out the screen notices once the
    // next question has arrived would skip that one unseen.
    if (!answer && answered && question && answered != question) {
        Log::Info("Question {} timed out after question {} arrived; no skip sent", answered->id,
                  question->id);
        return;
    }
    // Done before the branch, so lifelines are blocked on a time-out as well as while a chosen
    // answer waits for its reply.
    auto* shown = QuestionScreen();
    if (shown) shown->BlockLifelines();
    if (!answer) {
        // The cases are tried in order: the round was closed by an ad break, the question opened
        // too late, or neither, and only then is a skip sent. Whichever applies, the missed result
        // and the penalty below still follow.
        if (answered && answered == closedQuestion)
            Log::Info("Question {} timed out after its round ended; no skip sent", answered->id);
        else if (answered && shown && shown->Question() == answered && shown->OpenedLate())
            // A skip this late may land after the server moved on, on the next question.
            Log::Info(
                "Question {} came on screen after its deadline; the server counts the miss, no skip sent",
                answered->id);
        else
            APIMessage(Messages::GameSkip, {{"game", gameId}}).Send();
        if (auto* result = UIManager::Instance().GetWindow<GameResultWindow>("GameResult"))
            result->Render(GameResultWindow::Result::Missed, answered);
        // The penalty is taken from the shown totals at once, without a server reply: a totalScore
        // of 1000 becomes 750. gameScore and pointEntries are not touched on this path.
        if (auto local = ProfileManager::Instance().LocalProfile()) local->totalScore -= MissPenalty;
        if (gameMode != GameMode::Battle) {
            if (auto* versus =
                    UIManager::Instance().GetWindow<VersusModeWindow>(GameQuestionWindow::VersusId))
                versus->IncrementPlayerScore(OwnId(), -MissPenalty, false);
        }
        if (auto* screen = QuestionScreen()) screen->IncrementScore(-MissPenalty);
        return;
    }
    // Copied now because `answer` is a bare pointer that the reply callback must not depend on.
    const bool correct = answer->correctAnswer;
    const std::int64_t game = gameId;
    APIMessage(Messages::GameAnswer, {{"game", gameId}, {"answer", answer->id}})
        .Send([this, answered, correct, skipAudio, game](const APIResponse& reply) {
            // The reply can arrive after ClearGame or the start of another match, and its points
            // must not be added to that state.
            if (game != gameId) {
                Log::Warning("Answer reply of match {} after that match ended; ignored", game);
                return;
            }
            const auto& data = DataReader::Data(reply);
            std::shared_ptr<TriviaData> next;
            std::int32_t nextRound = 0;
            std::int64_t nextDue = 0;
            // In TimeTrial the next question travels in the answer's own reply, not in a push. It
            // is kept in a shared pointer so that the verdict callback can hold it until the sound
            // ends; in the other modes `next` stays null.
            if (gameMode == GameMode::TimeTrial && DataReader::Object(data, "question")) {
                nextRound = DataReader::Int32(data, "round", 0);
                nextDue = DataReader::Int64(data, "timer", 0);
                next = std::make_shared<TriviaData>(TriviaManager::ProcessData(data));
            }
            // Read from error replies too: the server reports a wrong answer as an error that can
            // still carry points. A score with any other outcome is listed as Unknown but counts
            // all the same.
            if (const auto points = DataReader::Int32(data, "score")) {
                ScoreType type = ScoreType::Unknown;
                if (!reply.isError && reply.type == Quarvel::API::Replies::AnswerCorrect)
                    type = ScoreType::Correct;
                if (reply.isError && reply.error == Quarvel::API::Errors::AnswerIncorrect)
                    type = ScoreType::Incorrect;
                AddPoints(type, *points);
                if (gameMode != GameMode::Battle) {
                    if (auto* versus =
                            UIManager::Instance().GetWindow<VersusModeWindow>(GameQuestionWindow::VersusId))
                        versus->IncrementPlayerScore(OwnId(), *points, false);
                }
                if (auto* screen = QuestionScreen()) screen->IncrementScore(*points);
            }
            // Holds everything that follows the points, so that it can run either at once or after
            // the verdict sound. The points themselves are already on the screens by then.
            auto verdict = [this, correct, nextRound, nextDue, next] {
                AfterVerdict(correct, nextRound, nextDue, next);
            };
            if (skipAudio) {
                verdict();
                return;
            }
            PlaySound(correct ? "answer_correct" : "answer_incorrect", 0.1f, verdict);
        });
}

void GameManager::AfterVerdict(bool correct, std::int32_t nextRound, std::int64_t nextDue,
                               std::shared_ptr<TriviaData> next) {
    // Outside TimeTrial the result screen closes the round and the server's next push moves the
    // match on. TimeTrial shows no result screen and goes straight to the next question.
    if (gameMode != GameMode::TimeTrial) {
        if (auto* result = UIManager::Instance().GetWindow<GameResultWindow>("GameResult"))
            result->Render(correct ? GameResultWindow::Result::Correct : GameResultWindow::Result::Incorrect,
                           question);
        return;
    }
    // The reply brought no further question, so the current screen stays until a push decides what
    // follows.
    if (!next) return;
    if (const std::string problem = next->Problem(); !problem.empty()) {
        RefuseRound(problem);
        return;
    }
    // Must be set before Render: SubmitAnswer takes a time-out for a question other than the
    // current one as outdated, so with the old value here the new question would never send its
    // skip.
    question = next->question;
    if (auto* screen = QuestionScreen()) {
        // Closes the TimeTrial loop: the choice goes back to SubmitAnswer, whose reply brings the
        // next question here again. Capturing `shown` ties the choice to the question drawn,
        // whatever `question` holds by then. A nextRound of 4 gives the title "Round 4".
        screen->Render(next->question, nextDue, fmt::format("Round {}", nextRound),
                       [this, shown = next->question](const TriviaAnswer* chosen, bool skip) {
                           SubmitAnswer(shown, chosen, skip);
                       });
    }
}

// ---- Ad break

void GameManager::OnAdReceived(const APIResponse& push) {
    if (!ForThisGame(push, "ad break")) return;
    // The completion message names the match the break began in, not whatever gameId holds when
    // the advertisement closes.
    const std::int64_t game = gameId;
    closedQuestion = question;
    const std::uint64_t mine = ++adBreaks;
    adBreakOpen = true;
    // The flag alone is not enough. If break 1 ends and break 2 opens while a callback of break 1
    // is pending, adBreakOpen is true again, but adBreaks is 2 and no longer matches 1.
    const auto current = [this, mine] { return adBreakOpen && adBreaks == mine; };
    PlaySound("ad_break", 0, [this, current, game] {
        if (!current()) return;  // the server ended the break during the jingle
        AdManager::Instance().ShowInterstitial([this, current, game](bool) {
            // After the break the server refuses the message ("game/phase"): nothing to tell.
            if (!current()) return;
            // Cleared before sending, so the next question or ClearGame finds no open break and
            // leaves the advertisement alone.
            adBreakOpen = false;
            APIMessage(Messages::GameAdFinished, {{"game", game}}).Send();
        });
    });
}

void GameManager::EndAdBreak() {
    if (!adBreakOpen) return;
    // Cleared before EndInterstitial: should closing the advertisement run its callback, that
    // callback finds the break over and sends no completion.
    adBreakOpen = false;
    Log::Info("The ad break is over before its advertisement was closed");
    AdManager::Instance().EndInterstitial();
}

// ---- Lobby and invitations

void GameManager::OnGameUpdate(const APIResponse& push) {
    const auto& data = DataReader::Data(push);
    // The one push type carries two things: a lobby to take up again, and a plain change that only
    // redraws the lobby if it is on screen.
    if (DataReader::String(data, "type", "") == "resume") {
        ResumeLobby(data);
        return;
    }
    auto* lobby = UIManager::Instance().GetWindow<GameViewWindow>("GameView");
    if (lobby && lobby->Active()) lobby->Render();
}

void GameManager::ResumeLobby(const nlohmann::ordered_json& data) {
    const auto game = DataReader::Int32(data, "game");
    if (!game) {
        Log::Warning("A lobby to resume without its game; ignored");
        return;
    }
    if (running || (HasGame() && gameId != *game)) {
        Log::Warning("Lobby {} to resume while in match {}; ignored", *game, gameId);
        return;
    }
    // Leaves before SetGame, which would empty the player list and clear the lobby screen.
    if (gameId == *game) return;  // a reconnected client kept it
    Log::Info("Back in the lobby of game {}", *game);
    SetGame(*game);
    gameMode = static_cast<GameMode>(DataReader::Int32(data, "mode", 0));
    if (gameMode == GameMode::Category) categoryId = DataReader::Int32(data, "category", 0);
    gameScore = 0;
    // The menu offers the way back to the game; a player already on it is taken there.
    if (IsOpen("MainMenu") && !IsOpen("GameView")) Toggle("GameView", true, DisableMode::None, true, 0.5f);
}

void GameManager::OnInviteReceived(const APIResponse& push) {
    const auto& data = DataReader::Data(push);
    const auto invited = DataReader::Int32(data, "gameId");
    if (!invited) {
        Log::Error("Invitation without a match id; ignored");
        return;
    }
    if (running) {
        Log::Warning("Invitation to match {} during match {}; ignored", *invited, gameId);
        return;
    }
    // The invited match becomes the current one before the player has replied. As `running` stays
    // false, a second invitation simply takes its place.
    gameId = *invited;
    gameMode = static_cast<GameMode>(DataReader::Int32(data, "mode", 0));
    Log::Info("Invited to match {} by {}", gameId, DataReader::String(data, "sender", ""));
    if (auto* invite = UIManager::Instance().GetWindow<GameInviteWindow>("GameInvite"))
        invite->Render(*invited, DataReader::String(data, "sender", ""), gameMode,
                       TriviaManager::Instance().GetCategory(DataReader::Int32(data, "category", 0)));
    Toggle("GameInvite", true, DisableMode::None, true, 0.5f);
}

void GameManager::Load(std::function<void()> onLoaded) {
    // Emptied even when no match is held, so the screens do not go on listing members of an
    // earlier one.
    players.clear();
    if (!HasGame()) {
        Log::Error("We're not in a game!");
        return;
    }
    const std::int64_t game = gameId;
    APIMessage(Messages::GameLoad, {{"game", gameId}}).Send([this, game, onLoaded](const APIResponse& reply) {
        // A reply for a match the player has since left is dropped, and onLoaded with it.
        if (reply.isError || game != gameId) return;
        const auto& data = DataReader::Data(reply);
        // A reply without a mode keeps the present one, and the category is read only when that
        // mode is Category.
        gameMode =
            static_cast<GameMode>(DataReader::Int32(data, "mode", static_cast<std::int32_t>(gameMode)));
        if (gameMode == GameMode::Category) categoryId = DataReader::Int32(data, "category", categoryId);
        // Cleared a second time because the list may have been filled between request and reply,
        // by another Load or a match start; appending to it would list members twice.
        players.clear();
        const std::int64_t own = OwnId();
        if (const auto* list = DataReader::Array(data, "players")) {
            for (const auto& member : *list) {
                const auto userId = DataReader::Int64(member, "id");
                if (!userId) continue;
                // The player's own entry also sets `role`. If the reply does not list the player,
                // `role` keeps its earlier value.
                const Role memberRole = DataReader::Bool(member, "host", false) ? Role::Host : Role::Player;
                players.push_back({memberRole, *userId, DataReader::String(member, "handle", ""),
                                   DataReader::Bool(member, "joined", false), false});
                if (*userId == own) role = memberRole;
            }
        }
        // Bots come in a list of their own and are added behind the players, marked as joined
        // since they have nothing to accept.
        if (const auto* bots = DataReader::Array(data, "bots")) {
            for (const auto& member : *bots) {
                const auto userId = DataReader::Int64(member, "id");
                if (!userId) continue;
                players.push_back(
                    {Role::Player, *userId, DataReader::String(member, "handle", ""), true, true});
            }
        }
        if (onLoaded) onLoaded();
    });
}

// ---- The end

void GameManager::StopStandings() {
    if (auto* standings = UIManager::Instance().GetWindow<GameMidRoundWindow>("GameMidRound"))
        standings->loading = false;
}

void GameManager::ShowPostGame(const MatchRewards& rewards) {
    auto* post = UIManager::Instance().GetWindow<GamePostGameWindow>("GamePostGame");
    if (!post) {
        Log::Error("No post-game screen; back to the main menu");
        BackToMenu();
        return;
    }
    // This closes the post-game window along with its siblings, so the toggle after it has to come
    // second.
    CloseFamily(*post);
    UIManager::Instance().ToggleWindow(post, true, DisableMode::None, false, 3);
    // The rewards are drawn once the cover is gone. The window is looked up anew because the
    // pointer from above may no longer hold by then.
    LoadingCover::Uncover([rewards] {
        if (auto* shown = UIManager::Instance().GetWindow<GamePostGameWindow>("GamePostGame"))
            shown->Render(rewards.logic, rewards.gems, rewards.exp, rewards.rewards);
    });
}

// Meant to run behind the loading cover, which hides the change of windows; the last step lifts
// it.
void GameManager::BackToMenu() {
    StopMusic();
    Music::Instance().PlaySongByGroupName("main_menu");
    Toggle("Game", false, DisableMode::None, false, 0.5f);
    Toggle("MainSafeArea", true, DisableMode::Siblings, false, 0.5f);
    // The menu group opens empty by itself: its main menu opens with it.
    Toggle("MainMenu", true, DisableMode::None, false, 0.5f);
    LoadingCover::Uncover();
}

void GameManager::OnGameVictory(const APIResponse& push) {
    StopStandings();
    // Read into a copy here because the push is only borrowed for this call, while the cover
    // callback runs later.
    const MatchRewards rewards = MatchRewards::FromData(DataReader::Data(push));
    // Comes before ClearGame and adds 500 to the match score: 1200 becomes 1700. ClearGame leaves
    // gameScore and pointEntries as they are, and the next OnGameStarted resets them.
    AddPoints(ScoreType::Victory, VictoryPoints);
    LoadingCover::Cover(ForThisMatch([rewards] {
        // The second sound is started from the end of the first, so the two do not overlap.
        PlaySound("victory_prompt", 0, [] { PlaySound("victory_after", 0.5f); });
        if (auto* victory = UIManager::Instance().GetWindow<GameVictoryWindow>("GameVictory")) {
            victory->Render(rewards.logic, rewards.gems, rewards.exp, rewards.rewards);
        } else {
            Log::Error("No victory screen to show the rewards on");
        }
        LoadingCover::Uncover();
    }));
    ClearGame();
}

void GameManager::OnGameFinished(const APIResponse& push) {
    StopStandings();
    const MatchRewards rewards = MatchRewards::FromData(DataReader::Data(push));
    // The screen change is queued before the state is cleared. The callback needs nothing of the
    // match but the rewards, which it holds by value, so ClearGame can run before it.
    LoadingCover::Cover(ForThisMatch([this, rewards] { ShowPostGame(rewards); }));
    ClearGame();
}

void GameManager::OnGameLeft(const APIResponse& push) {
    StopStandings();
    const auto& data = DataReader::Data(push);
    // Without a score there are no rewards to show, so the way out is the main menu and not the
    // post-game screen.
    if (!push.hasData || !data.contains("score")) {
        LoadingCover::Cover(ForThisMatch([this] { BackToMenu(); }));
        return;
    }
    const MatchRewards rewards = MatchRewards::FromData(data);
    // The menu counts only when the player is on it: at a resumption it stays open under the match.
    const bool onMenu = IsOpen("MainMenu") && !IsOpen("Game");
    // If the post-game screen is already open or the player is back on the menu, no screen is
    // changed and only the match state is cleared.
    if (!IsOpen("GamePostGame") && !onMenu)
        LoadingCover::Cover(ForThisMatch([this, rewards] { ShowPostGame(rewards); }));
    ClearGame();
}

void GameManager::OnGameKicked(const APIResponse& push) {
    if (!ForThisGame(push, "kick")) return;
    if (IsOpen("GameView")) Toggle("GameView", false, DisableMode::None, true, 0.5f);
    // ForThisGame also lets a kick through when no match is held, so this test keeps the notice
    // from appearing then. It has to come before ClearGame, which resets the id.
    if (HasGame()) {
        if (auto* box = UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message"))
            box->ShowOkay("Kicked from Game", "You we're kicked from the game!", "Ok");
    }
    // An invitation already sets gameId, so a kick can arrive while its window is still waiting
    // for the player's choice.
    if (IsOpen("GameInvite")) Toggle("GameInvite", false, DisableMode::None, true, 0.5f);
    ClearGame();
}

}  // namespace Trivia
