// FakeTime: a Time whose clocks move only when a test says so. Timers fire on the test's thread,
// inside Advance, in order of their due times; a periodic timer's first tick is due at its start.
#pragma once

#include "platform/core/Time.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace Testing {

class FakeTime : public Platform::Time {
public:
    explicit FakeTime(std::int64_t unixStart = 1'767'225'600'000 /* 2026-01-01 */) : unix(unixStart) {}

    // Installs a fresh FakeTime as the process's time source and returns it.
    static std::shared_ptr<FakeTime> Install();

    std::int64_t UnixMillis() const override;
    std::int64_t SteadyMillis() const override;
    std::unique_ptr<Platform::Timer> StartPeriodic(std::chrono::milliseconds interval,
                                                   std::function<void()> tick) override;
    std::unique_ptr<Platform::Timer> StartOnce(std::chrono::milliseconds delay, std::function<void()> action) override;

    // Moves both clocks forward, firing every timer that falls due on the way (at its due time).
    void Advance(std::chrono::milliseconds step);
    // Fires what is due now without moving time.
    void RunDue() { Advance(std::chrono::milliseconds(0)); }
    // Moves the wall clock alone (the steady clock stays), e.g. a user changing the date.
    void ShiftWallClock(std::chrono::milliseconds offset);

    std::size_t ActiveTimers() const;

private:
    struct Entry {
        std::int64_t due = 0;
        std::int64_t interval = 0;  // 0 for one-shot
        std::function<void()> action;
        std::atomic<bool> stopped{false};  // set by a handle on any thread
    };
    class Handle;
    static std::shared_ptr<Entry> MakeEntry(std::int64_t due, std::int64_t interval, std::function<void()> action);

    mutable std::recursive_mutex lock;
    std::int64_t unix;
    std::int64_t steady = 1'000'000;
    int nextId = 1;
    std::map<int, std::shared_ptr<Entry>> timers;
};

}  // namespace Testing
