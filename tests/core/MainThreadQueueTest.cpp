#include "platform/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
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
