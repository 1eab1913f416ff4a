// AtomicFile: whole-file reads and crash-safe whole-file writes (the old content stays whole until the
// new one is on disk).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace Platform {

class AtomicFile {
  public:
    enum class ReadStatus { Ok, Missing, Failed };

    struct ReadResult {
        ReadStatus status = ReadStatus::Failed;
        std::string bytes;
        // Why the read failed (empty when it did not).
        std::string error;
    };

    // Replaces the file at path with bytes: a temporary file beside it (owner-only from its creation)
    // is written, flushed and synced, renamed over the target, and the folder is synced. On any failure the
    // temporary file is removed, the target is left as it was, the failure is logged and false is returned.
    static bool Write(const std::string& path, std::string_view bytes, mode_t mode = 0600);

    // Removes what writes of path cut short (a process killed mid-write) left beside it: the
    // temporary files "<path>.tmp-XXXXXX". They may hold secrets. Returns how many went; each
    // failure is logged. A write still under way in another process is left alone.
    static int RemoveLeftovers(const std::string& path);

    // Reads the whole file. A file that is not there is Missing; any other failure (a folder in its
    // place, no permission, an I/O error) is Failed.
    static ReadResult Read(const std::string& path);
};

}  // namespace Platform
