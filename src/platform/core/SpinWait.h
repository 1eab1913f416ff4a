// SpinWait: a short busy wait for something another thread is about to do, for the microseconds where
// waking a sleeping thread would cost more than the wait itself.
//
// Spinning pays only while the machine has a core to spare. On a busy one a spinning thread is taken
// off its core and gets it back a whole time slice of other work later, and it spends the credit
// that lets a sleeping thread run the moment its data comes. So once a spin has seen its thread taken
// off its core against its will, spins give up at once for a while, and it sleeps as it would without.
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
    // How often the calling thread has been taken off its core against its will so far.
    using SwitchCount = long (*)();
    static long InvoluntarySwitches();

    static constexpr std::chrono::milliseconds DefaultBackOff{100};

    explicit SpinWait(SwitchCount switches = InvoluntarySwitches, Clock::duration backOff = DefaultBackOff)
        : switches(switches), backOff(backOff) {}

    // Calls `look` until it returns true (then true) or `until` passes (then false), pausing between
    // looks. False at once, without a look, within the back-off after a spin in which the thread was
    // taken off its core.
    template <typename Look>
    bool Until(Clock::time_point until, Look&& look) {
        const auto now = Clock::now();
        if (now >= until || now < quietUntil) return false;
        const long before = switches();
        const auto done = [&](bool found) {
            if (switches() != before) quietUntil = Clock::now() + backOff;
            return found;
        };
        while (true) {
            if (look()) return done(true);
            CpuRelax();
            if (Clock::now() >= until) return done(false);
        }
    }

  private:
    const SwitchCount switches;
    const Clock::duration backOff;
    Clock::time_point quietUntil{};
};

}  // namespace Platform
