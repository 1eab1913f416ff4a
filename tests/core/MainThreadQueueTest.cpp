#include "platform/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using Platform::MainThreadQueue;

TEST(MainThreadQueue, RunsInPostingOrderAndDefersWhatIsPostedDuringADrain) {
    MainThreadQueue queue;
    std::vector<int> order;
    queue.Post([&] { order.push_back(1); });
    queue.Post([&] {
        order.push_back(2);
        queue.Post([&] { order.push_back(4); });
    });
    queue.Post([&] { order.push_back(3); });

    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MainThreadQueue, AThrowingCallbackIsDroppedAndTheBatchGoesOn) {
    MainThreadQueue queue;
    int ran = 0;
    queue.Post([] { throw std::runtime_error("boom"); });
    queue.Post([&] { ++ran; });
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, 1);
}

TEST(MainThreadQueue, PostsFromManyThreadsAllArriveAndKeepEachThreadsOrder) {
    MainThreadQueue queue;
    constexpr int threads = 4, perThread = 500;
    std::vector<std::vector<int>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) queue.Post([&, t, i] { seen[t].push_back(i); });
        });
    std::size_t total = 0;
    while (total < threads * perThread) total += queue.Drain();
    for (auto& w : workers) w.join();
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(perThread));
        for (int i = 0; i < perThread; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST(MainThreadQueue, APostAfterAnEmptyDrainRunsOnTheNextOne) {
    MainThreadQueue queue;
    int ran = 0;
    EXPECT_EQ(queue.Drain(), 0u);
    queue.Post([&] { ++ran; });
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(queue.Drain(), 0u);
    queue.Post([&] { ++ran; });
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran, 2);
}

namespace {

// A sleep of the caller's own, as the window's event wait is: it ends after its time, or early once
// the queue's wake hook has run since the last sleep ended.
class HookedSleep {
  public:
    explicit HookedSleep(MainThreadQueue& queue) {
        queue.SetWakeHook([this] {
            std::lock_guard guard(lock);
            ++hooks;
            signal.notify_all();
        });
    }
    std::function<void(double)> Sleep() {
        return [this](double seconds) {
            std::unique_lock guard(lock);
            signal.wait_for(guard, std::chrono::duration<double>(seconds), [&] { return hooks > slept; });
            slept = hooks;
        };
    }
    int Hooks() {
        std::lock_guard guard(lock);
        return hooks;
    }

  private:
    std::mutex lock;
    std::condition_variable signal;
    int hooks = 0;
    int slept = 0;  // the hooks seen by the sleeps so far
};

}  // namespace

// The frame loop's idle sleep: a post ends it from another thread, on the queue's own signal or on a
// sleep of the caller's that the wake hook interrupts; a post before the wait skips it.
TEST(MainThreadQueue, APostEndsTheIdleWaitWhicheverWayItSleeps) {
    for (const bool ownSleep : {false, true}) {
        MainThreadQueue queue;
        HookedSleep hooked(queue);
        const auto sleep = hooked.Sleep();
        std::atomic<bool> waiting{false};
        std::thread poster([&] {
            while (!waiting) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            queue.Post([] {});
        });
        const auto start = std::chrono::steady_clock::now();
        waiting = true;
        queue.WaitForWake(60, ownSleep ? sleep : nullptr);
        poster.join();
        // Far below the minute it would sleep without the wake.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << ownSleep;
        EXPECT_EQ(hooked.Hooks() > 0, ownSleep) << "the hook runs only for a sleep of the caller's";
        EXPECT_EQ(queue.Drain(), 1u);

        // A wake that came before the wait: the wait returns at once, and the next one sleeps again.
        queue.Wake();
        const auto before = std::chrono::steady_clock::now();
        queue.WaitForWake(60, ownSleep ? sleep : nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
        const auto again = std::chrono::steady_clock::now();
        queue.WaitForWake(0.05);
        EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(50));
    }
}

// The frame loop asleep while other threads post, with a reply expected (the wait spins before it
// sleeps) and without: every post arrives, each thread's in its order, and no wake is missed (a
// missed one would leave the loop asleep for the whole minute of a wait).
TEST(MainThreadQueue, PostsFromManyThreadsWakeASleepingLoopWhetherOrNotAReplyIsExpected) {
    for (const bool expecting : {false, true}) {
        for (const bool ownSleep : {false, true}) {
            MainThreadQueue queue;
            HookedSleep hooked(queue);
            const auto sleep = hooked.Sleep();
            constexpr int threads = 4, perThread = 300;
            std::vector<std::vector<int>> seen(threads);
            std::vector<std::atomic<int>> ran(threads);
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&, t] {
                    for (int i = 0; i < perThread; ++i) {
                        // Now and then the loop runs dry first, so that it falls asleep between posts.
                        if (i % 50 == 0)
                            while (ran[t].load() < i) std::this_thread::yield();
                        if (expecting) queue.Expect();
                        queue.Post([&, t, i] {
                            seen[t].push_back(i);
                            ran[t].fetch_add(1);
                            if (expecting) queue.Fulfilled();
                        });
                    }
                });
            const auto start = std::chrono::steady_clock::now();
            std::size_t total = 0;
            while (total < threads * perThread) {
                total += queue.Drain();
                if (total < threads * perThread) queue.WaitForWake(60, ownSleep ? sleep : nullptr);
            }
            for (auto& worker : workers) worker.join();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
                << "a wake was missed; expecting " << expecting << ", own sleep " << ownSleep;
            for (int t = 0; t < threads; ++t) {
                ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(perThread));
                for (int i = 0; i < perThread; ++i) ASSERT_EQ(seen[t][i], i);
            }
        }
    }
}
