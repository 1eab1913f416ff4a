// Timings: every duration of matchmaking and matches, at play speed or at test speed (--fast).
#pragma once

#include <cstdint>

namespace Server {

struct Timings {
    std::int64_t queueWait;        // a queue waits this long for people before bots fill the seats
    std::int64_t joinWait;         // after "game/started", the longest wait for every "game/join"
    std::int64_t readyWait;        // after "game/pregame", the longest wait for every "game/ready"
    std::int64_t roundIntro;       // the client's round introduction, added before the answer time
    std::int64_t bonusIntro;       // and in a bonus round the client's bonus announcement before it
    std::int64_t answerTime;       // time to answer one question
    std::int64_t trialAnswerTime;  // time to answer one Time Trial question
    std::int64_t grace;            // answers are accepted this long after the deadline (latency)
    std::int64_t betweenRounds;    // result and standings between two rounds (the revive decision)
    std::int64_t adWait;           // the longest wait for every "game/ad/finished"
    int adAfterRound = 5;          // the ad break follows this round (a round number, not a duration)
    std::int64_t botMinDelay;      // a bot answers this long after the question shows, at the earliest
    std::int64_t botMaxDelay;      // and at the latest
    std::int64_t lobbyIdle;        // a custom game nobody starts is closed after this
    int rounds = 0;                // a shorter match for tests: at most this many rounds (0: the mode's)

    static Timings Normal();
    static Timings Fast();
};

}  // namespace Server
