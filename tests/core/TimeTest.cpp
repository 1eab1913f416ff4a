/*
 * Checks that stopping a timer is final: on SystemTime, whose callbacks run on another thread,
 * Stop waits for a running tick yet may be called from within one, and on FakeTime, where the test
 * moves time by hand, a destroyed timer ticks no more.
 */
#include "platform/core/Time.h"
#include "support/FakeTime.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

TEST(SystemTime, PeriodicTimerTicksAtOnceThenRepeatsAndCanStopItself) {
    Platform::SystemTime time;
    std::mutex lock;
    std::condition_variable changed;
    int ticks = 0;
    std::unique_ptr<Platform::Timer> timer;
    {
        // The first tick can come before StartPeriodic returns; holding the lock keeps it out
        // until timer is assigned.
        std::lock_guard guard(lock);
        timer = time.StartPeriodic(1ms, [&] {
            std::lock_guard inner(lock);
            if (++ticks == 3) timer->Stop();  // stopping from the timer's own thread must not deadlock
            changed.notify_all();
        });
    }
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return ticks >= 3; }));
    guard.unlock();
    timer->Stop();
    EXPECT_EQ(ticks, 3);
}

TEST(SystemTime, StopFromAnotherThreadWaitsForARunningTick) {
    Platform::SystemTime time;
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, release = false, finished = false;
    auto timer = time.StartOnce(0ms, [&] {
        std::unique_lock guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
        finished = true;
    });
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return entered; }));
        release = true;
        changed.notify_all();
    }
    // The lock has to be free by now: the tick needs it to wake and finish, and Stop waits for the
    // tick.
    timer->Stop();
    std::lock_guard guard(lock);
    EXPECT_TRUE(finished);
}

TEST(FakeTime, PeriodicFirstTickIsImmediateAndTicksFireAtTheirDueTimes) {
    Testing::FakeTime time;
    std::vector<std::int64_t> at;
    const auto start = time.SteadyMillis();
    auto timer = time.StartPeriodic(3000ms, [&] { at.push_back(time.SteadyMillis() - start); });
    time.RunDue();
    // Within this one step each tick sees its own due time, not the end at 9500; the next would be
    // at 12000.
    time.Advance(9500ms);
    EXPECT_EQ(at, (std::vector<std::int64_t>{0, 3000, 6000, 9000}));
    timer.reset();
    time.Advance(10000ms);
    EXPECT_EQ(at.size(), 4u);
    EXPECT_EQ(time.ActiveTimers(), 0u);
}
