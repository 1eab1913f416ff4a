// AutoplayBot: one look at the screen per tap interval, from the top-most window down, and one tap.
#include "app/AutoplayBot.h"

#include "match/GameManager.h"
#include "match/TriviaQuestion.h"
#include "match/screens/GamePostGameWindow.h"
#include "match/screens/GameQuestionWindow.h"
#include "match/screens/LifelineObject.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <vector>

using Platform::Log;
using Quarvel::UI::UIManager;

std::optional<AutoplayBot::Mode> AutoplayBot::ParseMode(const std::string& text) {
    if (text.empty() || text == "battle") return Mode::Battle;
    if (text == "versus") return Mode::Versus;
    if (text == "timetrial") return Mode::TimeTrial;
    if (text == "category") return Mode::Category;
    return std::nullopt;
}

std::optional<AutoplayBot::Answers> AutoplayBot::ParseAnswers(const std::string& text) {
    if (text.empty() || text == "random") return Answers::Random;
    if (text == "right") return Answers::Right;
    if (text == "wrong") return Answers::Wrong;
    return std::nullopt;
}

const char* AutoplayBot::ModeName(Mode mode) {
    switch (mode) {
        case Mode::Battle:
            return "battle";
        case Mode::Versus:
            return "versus";
        case Mode::TimeTrial:
            return "timetrial";
        case Mode::Category:
            return "category";
    }
    return "battle";
}

AutoplayBot::AutoplayBot(Platform::UiDriver& driver, Options options)
    : driver(driver),
      options(options),
      random(options.seed
                 ? options.seed
                 : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

bool AutoplayBot::Tap(const std::string& path) {
    const std::string why = driver.Click(path);
    if (!why.empty()) return false;
    Log::Info("Autoplay tapped {}", path);
    sinceTap = 0;
    sinceChange = 0;
    return true;
}

AutoplayBot::State AutoplayBot::Tick(double realSeconds) {
    if (!failure.empty()) return State::Failed;
    if (played >= options.games) return State::Passed;
    sinceTap += realSeconds;
    sinceChange += realSeconds;
    questionAge += realSeconds;
    if (sinceChange > options.stallLimit) {
        failure = fmt::format("nothing changed for {} s on {}", options.stallLimit,
                              lastScreen.empty() ? "an empty screen" : lastScreen);
        return State::Failed;
    }
    if (sinceTap < options.tapInterval) return State::Running;
    Step();
    return played >= options.games ? State::Passed : State::Running;
}

bool AutoplayBot::Step() {
    auto& game = Trivia::GameManager::Instance();
    // The screen the bot is on, for the stall check: the top-most of these that shows.
    static const char* const screens[] = {"Ad",
                                          "Loading",
                                          "Message",
                                          "StoreModalGems",
                                          "StoreModalLogic",
                                          "StoreModalTickets",
                                          "StoreModalBoosters",
                                          "LevelUp",
                                          "GamePostGame",
                                          "GameVictory",
                                          "GameResult",
                                          "PreGameOffer",
                                          "BattleQuestion",
                                          "VersusQuestion",
                                          "GameMidRound",
                                          "GamePreGame",
                                          "QueueFound",
                                          "Queue",
                                          "CategoryGame",
                                          "Category",
                                          "Battle",
                                          "Versus",
                                          "TimeTrial",
                                          "MainMenu",
                                          "RegisterPrompt",
                                          "Create",
                                          "Start"};
    std::string screen;
    for (const char* id : screens) {
        if (Visible(id)) {
            screen = id;
            break;
        }
    }
    if (screen != lastScreen) {
        Log::Info("Autoplay on {}", screen.empty() ? "nothing" : screen);
        lastScreen = screen;
        sinceChange = 0;
    }

    if (screen == "Loading" || screen.empty()) return false;
    // An ad break's interstitial: its close button shows when the countdown ends, as for a person.
    if (screen == "Ad") return Visible("Ad/Panel/Close") && Tap("Ad/Panel/Close");
    if (screen == "Message") {
        return Tap("Message/Panel/Buttons/Okay") || Tap("Message/Panel/Buttons/No") ||
               Tap("Message/Panel/Buttons/Yes");
    }
    // A store that came up over the match (a price the player could not pay): closed, as a person
    // who buys nothing would, so it never stands between the bot and the screen under it.
    if (screen.starts_with("StoreModal")) return Tap(screen + "/Panel/Close");
    if (screen == "LevelUp") return Tap("LevelUp/Panel/Close");
    // A device without an account: the bot makes a guest, as a new player would, and plays on.
    if (screen == "Start") return Tap("Start/Panel/CreateButton");
    if (screen == "Create") {
        const auto handle = fmt::format("Bot{}", random() % 1'000'000);
        if (!driver.Type("Create/Panel/Handle", handle).empty()) return false;
        Log::Info("Autoplay typed the handle {}", handle);
        return Tap("Create/Panel/CreateButton");
    }
    if (screen == "RegisterPrompt") return Tap("RegisterPrompt/Panel/PlayButton");
    if (screen == "GamePostGame") {
        if (!match.postGame) {
            if (auto* post = UIManager::Instance().GetWindow<GamePostGameWindow>("GamePostGame");
                post && post->CurrentPhase() != GamePostGameWindow::Phase::Opened) {
                match.postGame = true;
                match.logic = post->gainedLogic;
                match.gems = post->gainedGems;
                match.exp = post->gainedExp;
            }
        }
        return Tap("GamePostGame/Column/Action");
    }
    if (screen == "GameVictory") {
        match.victory = true;
        return Tap("GameVictory/Continue");
    }
    if (screen == "GameResult") {
        if (Visible("GameResult/Panel/Revive")) {
            // Every other offer is taken, so both roads get played; one the player cannot pay for
            // is declined.
            const auto local = ProfileManager::Instance().LocalProfile();
            const bool affordable = local && local->gems >= game.reviveCost;
            if (!affordable) Log::Info("Autoplay declines a revive it has too few gems for");
            revivedOnce = affordable && !revivedOnce;
            if (revivedOnce && Tap("GameResult/Panel/Revive")) return true;
            match.knockedOut = true;
        }
        return Tap("GameResult/Panel/Continue");
    }
    if (screen == "PreGameOffer") return Tap("PreGameOffer/Panel/Close");
    if (screen == "BattleQuestion" || screen == "VersusQuestion") return PlayQuestion(screen);
    if (screen == "GameMidRound" || screen == "GamePreGame" || screen == "QueueFound" || screen == "Queue") {
        match.started = match.started || screen != "Queue";
        return false;
    }
    if (screen == "Category") {
        // The first category of the list.
        auto* content = driver.Find("Category/Panel/List/Content");
        if (!content) return false;
        for (const auto& child : content->Children()) {
            if (child->ActiveInHierarchy()) return Tap("Category/Panel/List/Content/" + child->Name());
        }
        return false;
    }
    if (screen == "CategoryGame") return Tap("CategoryGame/Panel/Play/Random");
    if (screen == "Battle" || screen == "Versus" || screen == "TimeTrial") return Tap(screen + "/Panel/Play");

    // The main menu: a match that was under way has ended; then the next one, or done. A player
    // knocked out of a Battle is back before the match is over: the bot waits a little for its end,
    // so the server's closing results do not arrive in the middle of the next match.
    if (match.started) {
        if (game.HasGame() && menuWait < options.menuWait) {
            menuWait += sinceTap;
            sinceTap = 0;
            return false;
        }
        Report();
    }
    if (played >= options.games) return false;
    static const char* const buttons[] = {"Battle", "Versus", "TimeTrial", "Categories"};
    return Tap(std::string("MainMenu/Body/Stack/Modes/") + buttons[static_cast<int>(options.mode)]);
}

bool AutoplayBot::PlayQuestion(const std::string& screenId) {
    match.started = true;
    auto* screen = UIManager::Instance().GetWindow<GameQuestionWindow>(screenId);
    if (!screen || !screen->Question()) return false;
    const void* question = screen->Question().get();
    if (!screen->timerActive || question == answeredQuestion) return false;
    if (question != consideredLifeline) {
        consideredLifeline = question;
        questionAge = 0;
        // A lifeline on about one question in four, when its button takes a tap. A bot told to answer
        // wrong never skips: the skip counts as a right answer and would keep it in the match.
        auto lifelines = screen->Lifelines();
        if (options.answers == Answers::Wrong)
            std::erase_if(lifelines, [](auto* l) { return l && l->type == LifelineType::Answer; });
        if (!lifelines.empty() && std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            auto* pick =
                lifelines[std::uniform_int_distribution<std::size_t>(0, lifelines.size() - 1)(random)];
            if (pick && pick->button && pick->button->IsInteractable()) {
                const std::string path = screenId + "/Column/Lifelines/" + pick->GetNode().Name();
                if (Tap(path)) return true;
            }
        }
    }
    // A moment to read, and the question's pop-in is over.
    if (questionAge < 0.6) return false;

    std::vector<QuestionAnswer*> right, wrong, all;
    for (const auto& entry : screen->answerItems) {
        auto* item = entry.Get();
        if (!item || !item->Answer() || !item->button || !item->button->IsInteractable()) continue;
        all.push_back(item);
        (item->Answer()->correctAnswer ? right : wrong).push_back(item);
    }
    std::vector<QuestionAnswer*>* from = &all;
    if (options.answers == Answers::Right && !right.empty()) from = &right;
    if (options.answers == Answers::Wrong && !wrong.empty()) from = &wrong;
    if (from->empty()) return false;
    QuestionAnswer* choice = (*from)[std::uniform_int_distribution<std::size_t>(0, from->size() - 1)(random)];
    const std::string group = screen->imageQuestionGroup && screen->imageQuestionGroup->ActiveSelf()
                                  ? "ImageQuestion"
                                  : "TextQuestion";
    const std::string path = screenId + "/Column/Question/" + group + "/Answers/" + choice->GetNode().Name();
    if (!Tap(path)) return false;
    answeredQuestion = question;
    ++match.rounds;
    return true;
}

void AutoplayBot::Report() {
    ++played;
    const char* end = match.victory      ? "victory"
                      : match.knockedOut ? "out"
                      : match.postGame   ? "finished"
                                         : "left";
    const std::string line =
        fmt::format("autoplay match {}: mode {}, rounds {}, end {}, score {}, gems {}, logic {}, exp {}",
                    played, ModeName(options.mode), match.rounds, end,
                    Trivia::GameManager::Instance().gameScore, match.gems, match.logic, match.exp);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    Log::Info("{}", line);
    match = Match{};
    menuWait = 0;
    answeredQuestion = nullptr;
    consideredLifeline = nullptr;
}
