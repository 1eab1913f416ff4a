// AtomicFile: writes a whole file so that readers see the old content or the new, never a part:
// a temporary file beside it, flushed, fsync'ed and renamed over the old one.
#pragma once

#include <sys/types.h>
#include <string>

namespace Server {

class AtomicFile {
  public:
    // Throws std::runtime_error. mode applies to the new file (0600 for private keys).
    static void Write(const std::string& path, const std::string& content, mode_t mode = 0644);
    // The whole file, or nothing when it cannot be read.
    static bool Read(const std::string& path, std::string& content);
};

}  // namespace Server
