// Scheduler: tasks due at a Unix time, run on the game strand when the network layer ticks. The
// game logic never sleeps or starts threads; a test moves a fake clock and ticks by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace Server {

class Scheduler {
  public:
    using TaskId = std::uint64_t;

    // Runs task at the first tick at or after unixMillis, in order of due time, then of scheduling.
    TaskId At(std::int64_t unixMillis, std::function<void()> task);
    // Does nothing when the task has run or was cancelled already.
    void Cancel(TaskId id);
    // Runs every task due at nowMillis, including tasks that those tasks schedule for now or earlier.
    void RunDue(std::int64_t nowMillis);
    std::size_t Pending() const { return tasks.size(); }

  private:
    std::map<std::pair<std::int64_t, TaskId>, std::function<void()>> tasks;
    std::map<TaskId, std::int64_t> dueOf;
    TaskId nextId = 1;
};

}  // namespace Server
