// WorkerPool: a few threads for work too slow for the game thread (password hashes, picture
// decoding). A job runs on a worker and returns a continuation; continuations wait in a queue until
// the game thread runs them (RunFinished), so game state is still touched by the game thread only.
// The queue of waiting jobs is bounded: a full pool refuses new work instead of growing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Server {

class WorkerPool {
  public:
    using Continuation = std::function<void()>;
    using Job = std::function<Continuation()>;

    // threads 0: each job runs inside TrySubmit (for tests without threads); its continuation
    // still waits for RunFinished.
    WorkerPool(int threads, std::size_t maxWaiting);
    // Waits for the jobs that are running; waiting jobs and continuations are dropped.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when maxWaiting jobs wait already; the job is then not run. Safe from any thread.
    bool TrySubmit(Job job);
    // Runs the continuations of finished jobs, in the order the jobs finished. Game thread only.
    void RunFinished();

  private:
    void Serve();

    const std::size_t maxWaiting;
    std::mutex lock;  // guards everything below
    std::condition_variable wake;
    std::deque<Job> waiting;
    std::deque<Continuation> finished;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace Server
