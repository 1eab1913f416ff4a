// AutoplayBot: plays matches from the main menu through the UI, tapping exactly where a person would
// (Platform::UiDriver): a mode, its play button, the queue, the offer, every question (right, wrong or
// at random), a lifeline now and then, the revive taken or declined, an ad break's advertisement
// closed once it may be, the victory and the post-game, and back to the main menu. After the last
// match it passes; one summary line per match goes to standard output. It fails when nothing on screen
// changes for a long time.
//
// Main thread only: ticked once per frame by the frame loop.
#pragma once

#include "platform/ui/UiDriver.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>

class AutoplayBot {
  public:
    enum class Mode { Battle, Versus, TimeTrial, Category };
    enum class Answers { Right, Wrong, Random };
    enum class State { Running, Passed, Failed };

    struct Options {
        Mode mode = Mode::Battle;
        Answers answers = Answers::Random;
        int games = 1;
        // A tap at most this often, like a quick player; the queue and the server set the real pace.
        double tapInterval = 0.3;
        // Seconds without any change on screen before the bot gives up.
        double stallLimit = 180;
        // Seconds the bot waits on the main menu for a match it left early to end.
        double menuWait = 60;
        std::uint64_t seed = 0;  // 0: from the clock
    };

    // "battle", "versus", "timetrial", "category"; "right", "wrong", "random". Anything else: none.
    static std::optional<Mode> ParseMode(const std::string& text);
    static std::optional<Answers> ParseAnswers(const std::string& text);
    static const char* ModeName(Mode mode);

    AutoplayBot(Platform::UiDriver& driver, Options options);

    State Tick(double realSeconds);
    const std::string& Failure() const { return failure; }
    int GamesPlayed() const { return played; }

  private:
    // What the bot saw of the match under way.
    struct Match {
        bool started = false;
        int rounds = 0;
        bool victory = false;
        bool knockedOut = false;
        bool postGame = false;
        std::int32_t logic = 0, gems = 0, exp = 0;
    };

    bool Visible(const std::string& path) const { return driver.IsVisible(path); }
    // A tap; false (and nothing else) when it could not land.
    bool Tap(const std::string& path);
    bool Step();
    bool PlayQuestion(const std::string& screenId);
    void Report();

    Platform::UiDriver& driver;
    Options options;
    std::mt19937_64 random;
    double sinceTap = 0;
    double sinceChange = 0;
    std::string lastScreen;
    std::string failure;
    int played = 0;
    Match match;
    const void* answeredQuestion = nullptr;  // the question on screen that was answered
    const void* consideredLifeline = nullptr;
    double questionAge = 0;
    bool revivedOnce = false;
    double menuWait = 0;
};
