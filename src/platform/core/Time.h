// Time: the injectable source of wall-clock time, steady time and timers. Production code asks
// Time::Instance(); tests install a FakeTime (tests/support) and move time by hand, so nothing sleeps.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {

// A running timer. Stopping is idempotent and may be called from the timer's own callback; from any
// other thread Stop() returns only after a tick that is running has finished.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void Stop() = 0;
};

class Time {
public:
    virtual ~Time() = default;

    // Milliseconds since the Unix epoch, UTC.
    virtual std::int64_t UnixMillis() const = 0;
    // Milliseconds on a clock that never goes backwards (unless a test makes it).
    virtual std::int64_t SteadyMillis() const = 0;

    // Calls tick on a worker thread: the first time at once, then every interval.
    virtual std::unique_ptr<Timer> StartPeriodic(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    // Calls action once on a worker thread after delay.
    virtual std::unique_ptr<Timer> StartOnce(std::chrono::milliseconds delay, std::function<void()> action) = 0;

    static Time& Instance();
    // Replaces the process-wide time source (tests). Not thread-safe: call before other threads run.
    static void Set(std::shared_ptr<Time> time);
};

// Real clocks and one thread per timer.
class SystemTime final : public Time {
public:
    std::int64_t UnixMillis() const override;
    std::int64_t SteadyMillis() const override;
    std::unique_ptr<Timer> StartPeriodic(std::chrono::milliseconds interval, std::function<void()> tick) override;
    std::unique_ptr<Timer> StartOnce(std::chrono::milliseconds delay, std::function<void()> action) override;
};

}  // namespace Platform
