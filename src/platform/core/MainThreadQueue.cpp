/*
 * Hands callbacks from other threads to the frame loop and ends that loop's sleep when one
 * arrives. Post appends under the lock and then wakes; Drain swaps the pending batch out and runs
 * it with the lock released, so callbacks can post more. Waiting rests on the woken flag, which
 * Wake sets before it looks for a sleeper and WaitForWake clears on its way out. Expect and
 * Fulfilled keep a count and a deadline that decide whether a wait spins first.
 */
#include "platform/core/MainThreadQueue.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace Platform {
namespace {

using Clock = SpinWait::Clock;

}  // namespace

MainThreadQueue& MainThreadQueue::Instance() {
    static MainThreadQueue* queue = new MainThreadQueue();  // lives until the process ends
    return *queue;
}

void MainThreadQueue::Post(Task task) {
    if (!task) return;
    {
        std::lock_guard guard(lock);
        pending.push_back(std::move(task));
        posted.store(true, std::memory_order_release);
    }
    Wake();
}

std::size_t MainThreadQueue::Drain() {
    if (!posted.load(std::memory_order_acquire)) return 0;
    {
        std::unique_lock guard(lock, std::try_to_lock);
        if (!guard.owns_lock() || pending.empty()) return 0;
        // The previous drain ended by clearing running, so the swap leaves pending empty, and both
        // vectors keep their capacity for reuse.
        running.swap(pending);
        posted.store(false, std::memory_order_relaxed);
    }
    const std::size_t count = running.size();
    for (auto& task : running) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error("Main thread callback failed: {}", e.what());
        } catch (...) {
            Log::Error("Main thread callback failed: unknown exception");
        }
    }
    running.clear();
    return count;
}

std::size_t MainThreadQueue::Pending() {
    std::lock_guard guard(lock);
    return pending.size();
}

void MainThreadQueue::Wake() {
    woken.store(true);
    std::function<void()> hook;
    {
        // Taking the lock orders this wake against a waiter between its check and its sleep.
        std::lock_guard guard(waitLock);
        if (sleeping.load()) hook = wakeHook;
    }
    wakeSignal.notify_all();
    if (hook) hook();
}

void MainThreadQueue::Expect() {
    const std::int64_t until = (Clock::now() + ExpectWindow).time_since_epoch().count();
    // Only ever later: a request from a thread whose clock read came first must not shorten it.
    std::int64_t current = expectedUntil.load(std::memory_order_relaxed);
    while (current < until &&
           !expectedUntil.compare_exchange_weak(current, until, std::memory_order_relaxed)) {
    }
    expected.fetch_add(1, std::memory_order_relaxed);
}

void MainThreadQueue::Fulfilled() {
    int current = expected.load(std::memory_order_relaxed);
    // Stops at zero, so a Fulfilled without its Expect does not drive the count negative and
    // cancel out a later Expect.
    while (current > 0 && !expected.compare_exchange_weak(current, current - 1, std::memory_order_relaxed)) {
    }
}

void MainThreadQueue::SpinForPost(double seconds) {
    if (expected.load(std::memory_order_relaxed) <= 0 || woken.load()) return;
    const auto now = Clock::now();
    const Clock::time_point expectedEnd{Clock::duration(expectedUntil.load(std::memory_order_relaxed))};
    // Capped at one second before the cast, since an infinite wait does not fit the clock's
    // integer ticks.
    const auto waitEnd = now + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(std::min(seconds, 1.0)));
    // The earliest limit wins: with the latest Expect 9.9 ms ago and a wait of 16 ms, about 100 µs
    // of the window remain, less than the spin limit of 200 µs.
    spin.Until(std::min({expectedEnd, now + SpinLimit, waitEnd}), [this] { return woken.load(); });
}

void MainThreadQueue::WaitForWake(double seconds, const std::function<void(double)>& sleep) {
    // Written as a negation so that NaN also returns at once.
    if (!(seconds > 0)) {
        woken.store(false);
        return;
    }
    SpinForPost(seconds);
    if (sleep) {
        // Either the waker sees `sleeping` and runs the hook, or this side sees `woken` and skips the
        // sleep; both may happen, which costs one spare wake-up and nothing else.
        {
            std::lock_guard guard(waitLock);
            sleeping.store(true);
        }
        if (!woken.load()) sleep(seconds);
        sleeping.store(false);
    } else {
        std::unique_lock guard(waitLock);
        const auto limit = std::chrono::duration<double>(std::isfinite(seconds) ? seconds : 3600.0);
        wakeSignal.wait_for(guard, limit, [this] { return woken.load(); });
    }
    // Cleared after the wait, not before it, so a wake that came ahead of the call still ends it.
    woken.store(false);
}

void MainThreadQueue::SetWakeHook(std::function<void()> hook) {
    std::lock_guard guard(waitLock);
    wakeHook = std::move(hook);
}

}  // namespace Platform
