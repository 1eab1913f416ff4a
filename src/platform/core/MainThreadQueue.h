// MainThreadQueue: the one road from other threads to game state. Any thread posts a callback; the
// frame loop drains the queue once per frame, in posting order.
//
// It also wakes the frame loop when it sleeps on a still screen: every post (and Wake) ends a wait,
// whether the loop sleeps on the queue itself or on the window's event queue (through the wake hook).
// While a post is expected soon (a reply to a request on its way) a wait spins briefly before it
// sleeps: waking a sleeping thread costs a good part of a local server's whole answer. On a machine
// with no core to spare it stops spinning for a while (see SpinWait).
#pragma once

#include "platform/core/SpinWait.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

    // The longest a wait spins for an expected post before it sleeps, and how long after the latest
    // Expect a post still counts as expected (a reply that never comes must not keep waits spinning).
    static constexpr std::chrono::microseconds SpinLimit{200};
    static constexpr std::chrono::milliseconds ExpectWindow{10};
    // A post is on its way (a request went out whose reply lands here), until Fulfilled. Any thread.
    void Expect();
    // An expected post came, or will not come. Any thread.
    void Fulfilled();

  private:
    // Spins until a post or Wake, the spin limit, `seconds`, or the end of the expect window, while a
    // post is expected.
    void SpinForPost(double seconds);

    std::mutex lock;  // guards pending
    std::vector<Task> pending;
    // Set under the lock whenever `pending` is not empty, so that a frame with nothing posted returns
    // without touching the lock and a posting thread never waits for an empty drain.
    std::atomic<bool> posted{false};
    std::vector<Task> running;  // only touched by the draining thread

    std::mutex waitLock;  // guards wakeHook; pairs with wakeSignal
    std::condition_variable wakeSignal;
    std::function<void()> wakeHook;
    std::atomic<bool> woken{false};              // a post or Wake since the last wait
    std::atomic<bool> sleeping{false};           // a wait is in its own `sleep`
    std::atomic<int> expected{0};                // posts on their way
    std::atomic<std::int64_t> expectedUntil{0};  // the end of the expect window, in steady clock ticks
    SpinWait spin;                               // only used by the waiting thread
};

}  // namespace Platform
