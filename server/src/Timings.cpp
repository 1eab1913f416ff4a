// Timings: the two speed tables.
#include "Timings.h"

namespace Server {

Timings Timings::Normal() {
    return {.queueWait = 8'000,
            .joinWait = 5'000,
            .readyWait = 30'000,
            // The client covers the screen (about 1.9 s), announces category and topic in spoken
            // sounds and reveals (about 6.3 s) and fades the question in (0.5 s): 8.7 s from the push
            // to a question on screen, a little more on a slow phone. A bonus round first plays a
            // 1.1 s announcement.
            .roundIntro = 9'000,
            .bonusIntro = 1'200,
            .answerTime = 15'000,
            .trialAnswerTime = 10'000,
            // The client's question screen declares the time-out a second after the deadline and
            // only then sends its skip: the grace has to outlast that second and the way over.
            .grace = 2'000,
            .betweenRounds = 8'000,
            .adWait = 40'000,
            .botMinDelay = 2'000,
            .botMaxDelay = 11'000,
            .lobbyIdle = 30 * 60'000};
}

Timings Timings::Fast() {
    return {.queueWait = 500,
            .joinWait = 500,
            .readyWait = 800,
            .roundIntro = 200,
            .bonusIntro = 0,
            .answerTime = 2'500,
            .trialAnswerTime = 2'000,
            .grace = 1'500,  // the client's time-out skip comes a second after the deadline
            .betweenRounds = 300,
            .adWait = 500,
            .botMinDelay = 50,
            .botMaxDelay = 300,
            .lobbyIdle = 60'000};
}

}  // namespace Server
