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

// The frame loop's idle sleep: a post ends it from another thread, on the queue's own signal or on a
// sleep of the caller's that the wake hook interrupts; a post before the wait skips it.
TEST(MainThreadQueue, APostEndsTheIdleWaitWhicheverWayItSleeps) {
    for (const bool ownSleep : {false, true}) {
        MainThreadQueue queue;
        std::mutex lock;
        std::condition_variable signal;
        bool hooked = false;
        queue.SetWakeHook([&] {
            std::lock_guard guard(lock);
            hooked = true;
            signal.notify_all();
        });
        const auto sleep = [&](double seconds) {
            std::unique_lock guard(lock);
            signal.wait_for(guard, std::chrono::duration<double>(seconds), [&] { return hooked; });
        };
        std::atomic<bool> waiting{false};
        std::thread poster([&] {
            while (!waiting) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            queue.Post([] {});
        });
        const auto start = std::chrono::steady_clock::now();
        waiting = true;
        if (ownSleep) {
            queue.WaitForWake(60, sleep);
        } else {
            queue.WaitForWake(60);
        }
        poster.join();
        // Far below the minute it would sleep without the wake.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << ownSleep;
        EXPECT_EQ(hooked, ownSleep) << "the hook runs only for a sleep of the caller's";
        EXPECT_EQ(queue.Drain(), 1u);

        // A wake that came before the wait: the wait returns at once, and the next one sleeps again.
        queue.Wake();
        const auto before = std::chrono::steady_clock::now();
        queue.WaitForWake(60, ownSleep ? std::function<void(double)>(sleep) : nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
        const auto again = std::chrono::steady_clock::now();
        queue.WaitForWake(0.05);
        EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(50));
    }
}
