// Scheduler: an ordered map of due tasks.
#include "Scheduler.h"

#include "platform/core/Log.h"

#include <exception>

namespace Server {

// Keeps tasks sorted by due time and id, with dueOf mapping an id back to its due time so Cancel
// can rebuild the key. Both maps must change together. Ids only grow, so tasks due at the same
// time run in the order they were added.
Scheduler::TaskId Scheduler::At(std::int64_t unixMillis, std::function<void()> task) {
    const TaskId id = nextId++;
    tasks.emplace(std::pair{unixMillis, id}, std::move(task));
    dueOf.emplace(id, unixMillis);
    return id;
}

void Scheduler::Cancel(TaskId id) {
    const auto found = dueOf.find(id);
    if (found == dueOf.end()) return;
    tasks.erase(std::pair{found->second, id});
    dueOf.erase(found);
}

void Scheduler::RunDue(std::int64_t nowMillis) {
    while (!tasks.empty() && tasks.begin()->first.first <= nowMillis) {
        // Taken out of both maps before it runs, so the task may schedule others or cancel its own
        // id without disturbing this loop.
        auto node = tasks.extract(tasks.begin());
        dueOf.erase(node.key().second);
        try {
            node.mapped()();
        } catch (const std::exception& failure) {
            Platform::Log::Error("Scheduled task failed: {}", failure.what());
        }
    }
}

}  // namespace Server
