/*
 * Supplies the process-wide time source and runs each timer on a detached thread of its own. A
 * timer's handle and its thread share one TimerState: the handle sets stopped and signals, the
 * thread sleeps on the same condition and marks ticking around each callback. The lock is released
 * while a callback runs, so the callback may stop its own timer.
 */
#include "platform/core/Time.h"

#include "platform/core/Log.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace Platform {
namespace {

// The holder is never destroyed, so a detached timer thread still finds it while the process
// exits.
std::shared_ptr<Time>& Current() {
    static auto* time = new std::shared_ptr<Time>(std::make_shared<SystemTime>());
    return *time;
}

// State shared by a timer handle and its thread. The thread is detached and holds its own reference,
// so a handle may be dropped (or stopped) from inside its own tick.
struct TimerState {
    std::mutex lock;  // guards stopped and ticking
    std::condition_variable changed;
    bool stopped = false;
    bool ticking = false;
    std::thread::id threadId;
};

class ThreadTimer final : public Timer {
public:
    explicit ThreadTimer(std::shared_ptr<TimerState> state) : state(std::move(state)) {}
    ~ThreadTimer() override { Stop(); }

    void Stop() override {
        std::unique_lock guard(state->lock);
        state->stopped = true;
        state->changed.notify_all();
        // Called from the tick itself, waiting for ticking to clear would never end, as this very
        // thread has to clear it.
        if (std::this_thread::get_id() == state->threadId) return;
        state->changed.wait(guard, [&] { return !state->ticking; });
    }

private:
    std::shared_ptr<TimerState> state;
};

// An exception that left a thread's function would end the process; here it is logged and a
// periodic timer goes on.
void RunGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Log::Error("Timer callback failed: {}", e.what());
    } catch (...) {
        Log::Error("Timer callback failed: unknown exception");
    }
}

std::unique_ptr<Timer> StartThread(std::chrono::milliseconds first, std::chrono::milliseconds interval, bool repeat,
                                   std::function<void()> action) {
    auto state = std::make_shared<TimerState>();
    // Held until this function returns, so the new thread blocks on its first lock and no tick can
    // run before threadId is set.
    std::unique_lock guard(state->lock);
    std::thread thread([state, first, interval, repeat, action = std::move(action)] {
        // At an interval of 100 ms, a tick due at 0 that ends at 30 is followed by one at 100; one
        // that ends at 250 is followed at once.
        auto due = std::chrono::steady_clock::now() + first;
        std::unique_lock lock(state->lock);
        while (true) {
            // Wakes early only for a stop; the predicate absorbs spurious wake-ups.
            state->changed.wait_until(lock, due, [&] { return state->stopped; });
            if (state->stopped) break;
            state->ticking = true;
            lock.unlock();
            RunGuarded(action);
            lock.lock();
            state->ticking = false;
            state->changed.notify_all();
            if (!repeat) break;
            // No catching up: a slow tick moves the next one, it does not pile ticks up.
            due = std::max(due + interval, std::chrono::steady_clock::now());
        }
    });
    state->threadId = thread.get_id();
    thread.detach();
    return std::make_unique<ThreadTimer>(std::move(state));
}

}  // namespace

Time& Time::Instance() { return *Current(); }

void Time::Set(std::shared_ptr<Time> time) { Current() = time ? std::move(time) : std::make_shared<SystemTime>(); }

std::int64_t SystemTime::UnixMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemTime::SteadyMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Timer> SystemTime::StartPeriodic(std::chrono::milliseconds interval, std::function<void()> tick) {
    return StartThread(std::chrono::milliseconds(0), interval, true, std::move(tick));
}

std::unique_ptr<Timer> SystemTime::StartOnce(std::chrono::milliseconds delay, std::function<void()> action) {
    return StartThread(delay, delay, false, std::move(action));
}

}  // namespace Platform
