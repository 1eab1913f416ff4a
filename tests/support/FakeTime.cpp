/*
 * Keeps two clocks, wall and steady, and a table of timers that fire only inside Advance. Starting
 * a timer puts an entry in the table and hands the caller a handle; stopping the handle only marks
 * the entry, which a later Advance removes. Advance jumps from one due time to the next, so a
 * callback reads the time its timer was due, and the clocks reach the target at the end.
 */
#include "support/FakeTime.h"

#include <limits>

namespace Testing {

// Holds the entry weakly, so stopping after the entry is gone does nothing. Dropping the handle
// also stops the timer, so a caller must keep it for as long as the timer should run.
class FakeTime::Handle final : public Platform::Timer {
public:
    explicit Handle(std::weak_ptr<Entry> entry) : entry(std::move(entry)) {}
    ~Handle() override { Stop(); }
    void Stop() override {
        if (auto e = entry.lock()) e->stopped = true;
    }

private:
    std::weak_ptr<Entry> entry;
};

std::shared_ptr<FakeTime::Entry> FakeTime::MakeEntry(std::int64_t due, std::int64_t interval,
                                                    std::function<void()> action) {
    auto entry = std::make_shared<Entry>();
    entry->due = due;
    entry->interval = interval;
    entry->action = std::move(action);
    return entry;
}

std::shared_ptr<FakeTime> FakeTime::Install() {
    auto time = std::make_shared<FakeTime>();
    Platform::Time::Set(time);
    return time;
}

std::int64_t FakeTime::UnixMillis() const {
    std::lock_guard guard(lock);
    return unix;
}

std::int64_t FakeTime::SteadyMillis() const {
    std::lock_guard guard(lock);
    return steady;
}

std::unique_ptr<Platform::Timer> FakeTime::StartPeriodic(std::chrono::milliseconds interval,
                                                         std::function<void()> tick) {
    std::lock_guard guard(lock);
    // At least 1 ms, because an interval of 0 marks a one-shot timer.
    auto entry = MakeEntry(steady, std::max<std::int64_t>(1, interval.count()), std::move(tick));
    timers.emplace(nextId++, entry);
    return std::make_unique<Handle>(entry);
}

std::unique_ptr<Platform::Timer> FakeTime::StartOnce(std::chrono::milliseconds delay, std::function<void()> action) {
    std::lock_guard guard(lock);
    auto entry = MakeEntry(steady + delay.count(), 0, std::move(action));
    timers.emplace(nextId++, entry);
    return std::make_unique<Handle>(entry);
}

void FakeTime::Advance(std::chrono::milliseconds step) {
    std::unique_lock guard(lock);
    const std::int64_t target = steady + step.count();
    while (true) {
        // The earliest due timer at or before the target; ties go to the older timer.
        std::shared_ptr<Entry> next;
        int nextKey = 0;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->second->stopped) {
                it = timers.erase(it);
                continue;
            }
            // The strict comparison keeps the first of equal due times, and keys grow with each
            // start, so the older timer wins.
            if (it->second->due <= target && it->second->due < best) {
                best = it->second->due;
                next = it->second;
                nextKey = it->first;
            }
            ++it;
        }
        if (!next) break;
        // The wall clock moves by the same step instead of being set, which preserves an offset
        // from ShiftWallClock.
        unix += next->due - steady;
        steady = next->due;
        if (next->interval > 0) {
            // Counted from the due time, not the target: a 40 ms timer started at 0 fires at 0, 40
            // and 80 during Advance(100) and is next due at 120.
            next->due += next->interval;
        } else {
            timers.erase(nextKey);
        }
        auto action = next->action;  // a copy: the callback may stop and drop its own timer
        // Released so that other threads can use the clock during the callback. The table is
        // scanned afresh afterwards, so a timer the callback starts fires in this same Advance if
        // it is due by the target.
        guard.unlock();
        action();
        guard.lock();
    }
    unix += target - steady;
    steady = target;
}

void FakeTime::ShiftWallClock(std::chrono::milliseconds offset) {
    std::lock_guard guard(lock);
    unix += offset.count();
}

std::size_t FakeTime::ActiveTimers() const {
    std::lock_guard guard(lock);
    std::size_t count = 0;
    // Stopped entries stay in the table until the next Advance, so they are skipped here.
    for (const auto& [id, entry] : timers) count += entry->stopped ? 0 : 1;
    return count;
}

}  // namespace Testing
