#include "platform/core/SpinWait.h"

#include <sys/resource.h>

namespace Platform {

long SpinWait::InvoluntarySwitches() {
#ifdef RUSAGE_THREAD
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0) return usage.ru_nivcsw;
#endif
    return 0;  // unknown here: spins are never cut short
}

}  // namespace Platform
