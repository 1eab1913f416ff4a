// FreedMemory: hands freed heap back to the system once enough has been let go. The allocator keeps
// what is freed inside its heap for reuse, so closing fonts or dropping cached pictures alone does not
// make the process smaller; caches that drop something large say so here.
#pragma once

#include <cstddef>

namespace Platform::FreedMemory {

// Counts `bytes` as freed; once a megabyte has been, returns the heap's free pages to the system
// (a walk over the heap: not for every small free). Any thread.
void Note(std::size_t bytes);

}  // namespace Platform::FreedMemory
