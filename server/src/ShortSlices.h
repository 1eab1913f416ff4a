// ShortSlices: asks the scheduler to give the calling thread short time slices. A thread that
// wakes for a little work and sleeps again (a socket's read, a game turn) then runs soon after it
// wakes instead of waiting for a busy neighbour's longer slice to end, which is what a reply's
// latency on a loaded machine is mostly made of. It changes neither the thread's share of the CPU
// nor its priority, and needs no privilege; where the kernel has no such setting it does nothing.
#pragma once

#include <cstdint>

#if defined(__linux__)
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Server {

// The shortest slice the kernel grants is 0.1 ms.
inline bool AskForShortSlices(std::uint64_t sliceNanoseconds = 300'000) {
#if defined(__linux__) && defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
    // The kernel's own layout of its first version.
    struct Attributes {
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime;  // for a normal thread: the slice it asks for
        std::uint64_t deadline;
        std::uint64_t period;
    };
    Attributes attributes{};
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) return false;
    if (attributes.policy != SCHED_OTHER) return false;  // a real-time or idle thread stays as it is
    attributes.size = sizeof attributes;
    attributes.flags = 0;
    attributes.runtime = sliceNanoseconds;
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
#else
    (void)sliceNanoseconds;
    return false;
#endif
}

}  // namespace Server
