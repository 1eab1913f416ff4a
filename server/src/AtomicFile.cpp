// AtomicFile: POSIX calls for the temporary-file-and-rename write.
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Server {
namespace {

// Replaces a file by filling a temporary one and renaming it over the target, and reads whole
// files back into a string. Each failing step of Write removes the temporary file and ends in
// Fail, which reads errno for its message.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

void AtomicFile::Write(const std::string& path, const std::string& content, mode_t mode) {
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    // mkstemp overwrites the six X characters in place, hence the writable, null-terminated copy.
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) Fail("cannot create a temporary file for", path);
    const std::string temporary = name.data();
    auto abandon = [&](const std::string& what) {
        // close and unlink may change errno, so the original cause is kept for Fail.
        const int saved = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = saved;
        Fail(what, path);
    };
    if (fchmod(fd, mode) != 0) abandon("cannot set the mode of");
    std::size_t written = 0;
    // write may take only part: after 6 of 10 bytes, the next call starts at offset 6 with 4 left.
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) abandon("cannot write");
        written += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) abandon("cannot flush");
    if (close(fd) != 0) {
        unlink(temporary.c_str());
        Fail("cannot close", path);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        errno = saved;
        Fail("cannot replace", path);
    }
}

bool AtomicFile::Read(const std::string& path, std::string& content) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    content = buffer.str();
    return !file.bad();
}

}  // namespace Server
