// WorkerPool with a real worker thread: the bound on waiting jobs, continuations only on the caller
// of RunFinished and in the order the jobs finished, and a job that throws leaving the worker alive.
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ServerTesting {
namespace {

TEST(WorkerPoolTest, AFullQueueRefusesWorkAndAnswersWaitForRunFinished) {
    Server::WorkerPool pool(1, 2);
    std::promise<void> started, release;
    std::shared_future<void> gate = release.get_future().share();
    std::vector<int> order;
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    auto job = [&](int n) {
        return [&, n] {
            return [&, n] {
                order.push_back(n);
                ranOn.push_back(std::this_thread::get_id());
            };
        };
    };
    ASSERT_TRUE(pool.TrySubmit([&, gate] {
        started.set_value();
        gate.wait();
        return Server::WorkerPool::Continuation([&] { order.push_back(1); });
    }));
    started.get_future().wait();  // the worker holds the first job; two more may wait
    EXPECT_TRUE(
        pool.TrySubmit([]() -> Server::WorkerPool::Continuation { throw std::runtime_error("bad"); }));
    EXPECT_TRUE(pool.TrySubmit(job(3)));
    EXPECT_FALSE(pool.TrySubmit(job(4)));
    pool.RunFinished();
    EXPECT_TRUE(order.empty());

    release.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (order.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        pool.RunFinished();
        std::this_thread::yield();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 3}));  // the job that threw has nothing to finish
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{caller}));
}

TEST(WorkerPoolTest, WithoutThreadsAJobRunsAtOnceAndItsAnswerAtRunFinished) {
    Server::WorkerPool pool(0, 0);
    bool ran = false, answered = false;
    EXPECT_TRUE(pool.TrySubmit([&] {
        ran = true;
        return [&] { answered = true; };
    }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(answered);
    pool.RunFinished();
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace ServerTesting
