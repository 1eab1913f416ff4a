#include "platform/core/MainThreadQueue.h"

#include "platform/core/Log.h"

#include <chrono>
#include <cmath>
#include <exception>

namespace Platform {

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

void MainThreadQueue::WaitForWake(double seconds, const std::function<void(double)>& sleep) {
    if (!(seconds > 0)) {
        woken.store(false);
        return;
    }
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
    woken.store(false);
}

void MainThreadQueue::SetWakeHook(std::function<void()> hook) {
    std::lock_guard guard(waitLock);
    wakeHook = std::move(hook);
}

}  // namespace Platform
