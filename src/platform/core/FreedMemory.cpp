// FreedMemory: glibc's malloc_trim once a megabyte has been freed.
#include "platform/core/FreedMemory.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform::FreedMemory {

void Note(std::size_t bytes) {
    constexpr std::size_t enough = 1 << 20;
    static std::atomic<std::size_t> freed{0};
    if (freed.fetch_add(bytes) + bytes < enough) return;
    freed = 0;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Platform::FreedMemory
