#include "platform/core/MainThreadQueue.h"

#include "platform/core/Log.h"

#include <exception>

namespace Platform {

MainThreadQueue& MainThreadQueue::Instance() {
    static MainThreadQueue* queue = new MainThreadQueue();  // lives until the process ends
    return *queue;
}

void MainThreadQueue::Post(Task task) {
    if (!task) return;
    std::lock_guard guard(lock);
    pending.push_back(std::move(task));
    posted.store(true, std::memory_order_release);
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

}  // namespace Platform
