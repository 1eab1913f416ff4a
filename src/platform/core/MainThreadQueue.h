// MainThreadQueue: the one road from other threads to game state. Any thread posts a callback; the
// frame loop drains the queue once per frame, in posting order.
//
// It also wakes the frame loop when it sleeps on a still screen: every post (and Wake) ends a wait,
// whether the loop sleeps on the queue itself or on the window's event queue (through the wake hook).
#pragma once

#include <atomic>
#include <condition_variable>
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

    // Ends the frame loop's wait (or the next one, when it is not waiting) without posting work:
    // a sound that ended, a stop request. Any thread.
    void Wake();
    // The frame loop's sleep: returns after `seconds`, or sooner when a post or Wake comes, and at
    // once when one came since the last wait. `sleep`, when given, does the sleeping (the window's
    // event wait); it must return early once the wake hook has run.
    void WaitForWake(double seconds, const std::function<void(double seconds)>& sleep = {});
    // Called from Post and Wake while a wait sleeps in a `sleep` of its own, from the posting
    // thread. Set it before other threads post.
    void SetWakeHook(std::function<void()> hook);

  private:
    std::mutex lock;  // guards pending
    std::vector<Task> pending;
    // Set under the lock whenever `pending` is not empty, so that a frame with nothing posted returns
    // without touching the lock and a posting thread never waits for an empty drain.
    std::atomic<bool> posted{false};
    std::vector<Task> running;  // only touched by the draining thread

    std::mutex waitLock;  // guards wakeHook; pairs with wakeSignal
    std::condition_variable wakeSignal;
    std::function<void()> wakeHook;
    std::atomic<bool> woken{false};     // a post or Wake since the last wait
    std::atomic<bool> sleeping{false};  // a wait is in its own `sleep`
};

}  // namespace Platform
