// SpinWait: a short busy wait for something another thread is about to do, for the microseconds where
// waking a sleeping thread would cost more than the wait itself.
//
// Spinning pays only while the machine has a core to spare. A thread that loses its core in the
// middle of a spin gets it back after a whole time slice of someone else's, far later than a
// sleeping thread would have been woken; so once a spin sees that, the spins after it give up at
// once for a while.
#pragma once

#include <chrono>

namespace Platform {

// Tells the core that this is a spin loop: it saves power and frees the pipeline for a sibling
// hardware thread. Unlike a yield it keeps the thread on its core.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// One per thread that spins; not shared between threads.
class SpinWait {
  public:
    using Clock = std::chrono::steady_clock;

    // A gap this long between two looks at the clock, with nothing done between them but a look
    // that found nothing, means the thread was off its core.
    static constexpr std::chrono::microseconds DefaultPreempted{100};
    static constexpr std::chrono::milliseconds DefaultBackOff{100};

    explicit SpinWait(Clock::duration preempted = DefaultPreempted, Clock::duration backOff = DefaultBackOff)
        : preempted(preempted), backOff(backOff) {}

    // Calls `look` until it returns true (then true) or `until` passes (then false), pausing between
    // looks. False at once while backing off after a spin that lost its core. The time `look` takes
    // when it returns true does not count as a gap: it may do the work it found.
    template <typename Look>
    bool Until(Clock::time_point until, Look&& look) {
        auto last = Clock::now();
        if (last < quietUntil) return false;
        while (last < until) {
            if (look()) return true;
            CpuRelax();
            const auto now = Clock::now();
            if (now - last > preempted) {
                quietUntil = now + backOff;
                return false;
            }
            last = now;
        }
        return false;
    }

  private:
    const Clock::duration preempted;
    const Clock::duration backOff;
    Clock::time_point quietUntil{};
};

}  // namespace Platform
