// The frame loop on a still screen: how long it may sleep after a frame, and that the real loop wakes
// for a task posted from another thread and for a timer while it sleeps.
#include "platform/core/FrameTime.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <thread>

using namespace Platform;

namespace {

// Compares IdleSeconds with a table of arranged states, then runs the real loop twice with an
// hour-long heartbeat, so that the wake under test is what ends the sleep. The tween scheduler,
// the frame clock and the main-thread queue are shared by the process, which is why state is put
// back between table rows as well as between tests. In the running tests a watchdog thread guards
// Run, and frame counts show whether the loop really slept.
class IdleLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tasks or frame requests left by an earlier test would shorten the first sleep measured
        // here.
        MainThreadQueue::Instance().Drain();
        FrameTime::Instance().TakeRequestedWithin();
        loop.idleHeartbeat = 0.25;
    }
    void TearDown() override {
        // Tweens and timers hold references to a test's locals, so none may outlive the test.
        TweenScheduler::Instance().KillAll();
        TweenScheduler::Instance().SetReduceMotion(false);
        FrameTime::Instance().timeScale = 1;
        loop.Quit();
        MainThreadQueue::Instance().Drain();
    }

    // Quits the loop from another thread if the test's own wake never came, so a fault fails the
    // test instead of hanging it.
    struct Watchdog {
        explicit Watchdog(FrameLoop& loop)
            : thread([this, &loop] {
                  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                  // Polling every 10 ms lets the destructor's join return quickly instead of
                  // waiting out the 30 seconds.
                  while (!done && std::chrono::steady_clock::now() < deadline)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  // The test may have finished just as the deadline passed; that is not a failure.
                  if (done) return;
                  // Set before the post, so the flag is already true when the posted Quit makes
                  // Run return.
                  fired = true;
                  // Posted rather than called here, so Quit runs on the loop's own thread.
                  MainThreadQueue::Instance().Post([&loop] { loop.Quit(); });
              }) {}
        ~Watchdog() {
            done = true;
            thread.join();
        }
        std::atomic<bool> done{false};
        std::atomic<bool> fired{false};
        // Declared last on purpose: members are initialised in declaration order, and the thread's
        // body reads done as soon as it starts.
        std::thread thread;
    };

    Canvas canvas;
    HeadlessRenderer renderer{1080, 1920};
    // Built from canvas and renderer, so it has to be declared after them.
    FrameLoop loop{canvas, renderer};
};

TEST_F(IdleLoop, SleepsOnlyAsLongAsNothingNeedsAFrame) {
    // What TakeRequestedWithin returns when nobody has asked for a frame.
    const double none = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool drew;
        double expected;
    };
    float value = 0;
    const auto set = [&value](const float& v) { value = v; };
    // The answer is the shortest wait among the heartbeat, the next timer or delayed start, and a
    // frame request. It is 0 when the last frame drew or something is moving. A 0.1 s timer
    // against the 0.25 s heartbeat gives 0.1.
    const Case cases[] = {
        {"a still screen sleeps a heartbeat", [] {}, false, 0.25},
        {"a frame that drew runs the next at the frame rate", [] {}, true, 0},
        {"a moving animation keeps the frame rate",
         [&] { TweenScheduler::Instance().To(0.0f, 1.0f, 1, set); }, false, 0},
        {"a timer wakes the loop when it is due", [] { TweenScheduler::Instance().Delay(0.1, [] {}); }, false,
         0.1},
        {"a delayed animation wakes the loop when it starts",
         [&] { TweenScheduler::Instance().To(0.0f, 1.0f, 1, set).SetDelay(0.2); }, false, 0.2},
        {"a scaled timer waits longer in slow motion",
         [] {
             // At half speed 0.1 s of game time takes 0.1 / 0.5 = 0.2 s of real time, still under
             // the heartbeat.
             FrameTime::Instance().timeScale = 0.5;
             TweenScheduler::Instance().Delay(0.1, [] {});
         },
         false, 0.2},
        {"a paused clock leaves a scaled timer to the heartbeat",
         [] {
             // With the clock stopped the timer never comes due, so the 0.25 s heartbeat is what
             // remains.
             FrameTime::Instance().timeScale = 0;
             TweenScheduler::Instance().Delay(0.1, [] {});
         },
         false, 0.25},
        {"a real-time timer ignores the time scale",
         [] {
             FrameTime::Instance().timeScale = 0;
             TweenScheduler::Instance().Delay(0.1, [] {}).SetTimeMode(TimeMode::Real);
         },
         false, 0.1},
        {"a frame request comes before the heartbeat", [] { FrameTime::Instance().RequestFrameWithin(0.05); },
         false, 0.05},
        {"a request for the next frame keeps the frame rate",
         [] { FrameTime::Instance().RequestFrameWithin(0); }, false, 0},
        {"an endless loop resting under reduced motion lets the loop sleep",
         [&] {
             // The same tween without reduced motion would give 0, like the moving animation
             // above; once it rests it no longer asks for frames.
             TweenScheduler::Instance().SetReduceMotion(true);
             TweenScheduler::Instance().To(0.0f, 1.0f, 1, set).SetLoops(-1);
             TweenScheduler::Instance().Step(0.01, 0.01);
         },
         false, 0.25},
        {"a killed timer is forgotten",
         [] {
             auto timer = TweenScheduler::Instance().Delay(0.1, [] {});
             timer.Kill();
         },
         false, 0.25},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_NEAR(loop.IdleSeconds(c.drew), c.expected, 1e-9) << c.what;
        // Rows share the singletons. Without this reset the moving animation, for one, would hold
        // later rows at 0.
        TweenScheduler::Instance().KillAll();
        TweenScheduler::Instance().SetReduceMotion(false);
        FrameTime::Instance().timeScale = 1;
        FrameTime::Instance().TakeRequestedWithin();
    }
    // Requests last one frame: the loop takes them.
    FrameTime::Instance().RequestFrameWithin(0);
    EXPECT_DOUBLE_EQ(loop.IdleSeconds(false), 0);
    EXPECT_DOUBLE_EQ(loop.IdleSeconds(false), 0.25);
    loop.idleHeartbeat = 0;
    EXPECT_DOUBLE_EQ(loop.IdleSeconds(false), 0) << "no heartbeat: never idle";
    // The request was consumed by the first IdleSeconds call above, so nothing is left to take.
    EXPECT_EQ(none, FrameTime::Instance().TakeRequestedWithin());
}

TEST_F(IdleLoop, ATaskPostedFromAnotherThreadWakesTheSleepingLoop) {
    loop.idleHeartbeat = 3600;  // only the post can end the sleep
    // Atomic because the worker reads it while the loop's thread counts; ran can be a plain bool,
    // as the posted task sets it on the thread that called Run.
    std::atomic<int> frames{0};
    loop.onFrame = [&](double) { ++frames; };
    bool ran = false;
    std::thread worker([&] {
        while (frames < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Long enough for a loop that never sleeps to run a dozen frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        MainThreadQueue::Instance().Post([&] {
            ran = true;
            loop.Quit();
        });
    });
    {
        // Scoped to the run, so the watchdog is stopped and joined before the worker is.
        Watchdog watchdog(loop);
        loop.Run(60);
        EXPECT_FALSE(watchdog.fired) << "the post did not wake the loop";
    }
    worker.join();
    EXPECT_TRUE(ran);
    // At 60 frames a second the worker's 200 ms wait would cover about 12 frames. A limit of 4
    // leaves room for the first frame and the one that runs the task.
    EXPECT_LE(frames, 4) << "the loop kept running frames on a still screen";
}

TEST_F(IdleLoop, ATimerFiresWhileTheLoopSleeps) {
    loop.idleHeartbeat = 3600;  // only the timer's own deadline can end the sleep
    // A plain int is enough: the frame callback and the timer both run on this thread, inside Run.
    int frames = 0;
    loop.onFrame = [&](double) { ++frames; };
    // Taken before the timer is created, so the measured time covers the whole delay and a value
    // below 0.3 means it fired early.
    const auto start = std::chrono::steady_clock::now();
    double firedAfter = 0;
    TweenScheduler::Instance().Delay(0.3, [&] {
        firedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        loop.Quit();
    });
    {
        Watchdog watchdog(loop);
        loop.Run(60);
        EXPECT_FALSE(watchdog.fired) << "the timer never fired";
    }
    EXPECT_GE(firedAfter, 0.3) << "fired early";
    // Without sleeping, 0.3 s at 60 frames a second would be about 18 frames.
    EXPECT_LE(frames, 5) << "the loop kept running frames while the timer waited";
}

}  // namespace
