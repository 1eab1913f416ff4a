// MainThreadQueue: the one road from other threads to game state. Any thread posts a callback; the
// frame loop drains the queue once per frame, in posting order.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace Platform {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    static MainThreadQueue& Instance();

    void Post(Task task);

    // Runs every callback posted before this call, in posting order. Takes the lock with a single
    // try: when another thread holds it the batch waits for the next frame. Callbacks posted while
    // the batch runs wait for the next drain. An exception from a callback is logged and that
    // callback is dropped; the rest of the batch still runs. Returns the number of callbacks run.
    std::size_t Drain();

    // Number of callbacks waiting (for tests and the idle check of the frame loop).
    std::size_t Pending();

private:
    std::mutex lock;  // guards pending
    std::vector<Task> pending;
    // Set under the lock whenever `pending` is not empty, so that a frame with nothing posted returns
    // without touching the lock and a posting thread never waits for an empty drain.
    std::atomic<bool> posted{false};
    std::vector<Task> running;  // only touched by the draining thread
};

}  // namespace Platform
