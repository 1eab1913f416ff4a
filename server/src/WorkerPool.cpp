// WorkerPool: one queue of jobs, one of continuations, both under one lock.
#include "WorkerPool.h"

#include "platform/core/Log.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

namespace Server {
namespace {

constexpr int kNice = 10;

// A job that throws leaves nothing for the game thread to do; the failure is logged.
WorkerPool::Continuation RunJob(WorkerPool::Job& job) {
    try {
        return job();
    } catch (const std::exception& failure) {
        Platform::Log::Error("Background job failed: {}", failure.what());
        return {};
    }
}

}  // namespace

WorkerPool::WorkerPool(int count, std::size_t maxWaiting) : maxWaiting(maxWaiting) {
    for (int i = 0; i < count; ++i) threads.emplace_back([this] { Serve(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard guard(lock);
        stopping = true;
        waiting.clear();
    }
    wake.notify_all();
    for (auto& thread : threads) thread.join();
}

bool WorkerPool::TrySubmit(Job job) {
    if (threads.empty()) {
        Continuation next = RunJob(job);
        std::lock_guard guard(lock);
        if (next) finished.push_back(std::move(next));
        return true;
    }
    {
        std::lock_guard guard(lock);
        if (stopping || waiting.size() >= maxWaiting) return false;
        waiting.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
}

void WorkerPool::RunFinished() {
    std::deque<Continuation> ready;
    {
        std::lock_guard guard(lock);
        if (finished.empty()) return;
        ready.swap(finished);
    }
    for (auto& next : ready) {
        try {
            next();
        } catch (const std::exception& failure) {
            Platform::Log::Error("Finishing a background job failed: {}", failure.what());
        }
    }
}

void WorkerPool::Serve() {
    // Behind the game and I/O threads when the processor is short: a hash may wait, a reply may not.
    // (Linux gives each thread a nice value of its own.)
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNice) != 0)
        Platform::Log::Warning("A worker thread keeps its priority");
    for (;;) {
        Job job;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stopping || !waiting.empty(); });
            if (stopping) return;
            job = std::move(waiting.front());
            waiting.pop_front();
        }
        Continuation next = RunJob(job);
        if (!next) continue;
        std::lock_guard guard(lock);
        if (!stopping) finished.push_back(std::move(next));
    }
}

}  // namespace Server
