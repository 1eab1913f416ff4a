// AtomicFile: temporary file, fsync, rename, fsync of the folder.
#include "platform/storage/AtomicFile.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Platform {

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

// Writes everything, riding over short writes and interrupted calls.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

constexpr std::string_view TempInfix = ".tmp-";
constexpr std::size_t TempSuffixLength = 6;  // the XXXXXX of mkostemp

bool IsTempOf(std::string_view entry, std::string_view base) {
    if (entry.size() != base.size() + TempInfix.size() + TempSuffixLength) return false;
    if (entry.substr(0, base.size()) != base || entry.substr(base.size(), TempInfix.size()) != TempInfix)
        return false;
    for (char c : entry.substr(base.size() + TempInfix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// A failed folder sync does not undo the rename, which has already happened; it only weakens the
// guarantee across a power loss, so it is logged and the write still counts.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) Log::Warning("Could not sync the folder {}: {}", folder, ErrnoText());
    if (fd >= 0) ::close(fd);
}

}  // namespace

bool AtomicFile::Write(const std::string& path, std::string_view bytes, mode_t mode) {
    std::string pattern = path + std::string(TempInfix) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp creates the file 0600: nothing written into it is readable by others at any moment.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::Error("Could not create a temporary file for {}: {}", path, ErrnoText());
        return false;
    }
    const char* temp = name.data();
    const char* step = nullptr;
    // Held until the file is closed: another process starting on the same folder sees a write under
    // way and leaves its temporary file alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (::fchmod(fd, mode) != 0) {
        step = "set the mode of";
    } else if (!WriteAll(fd, bytes)) {
        step = "write";
    } else if (::fsync(fd) != 0) {
        step = "sync";
    }
    std::string error = step ? ErrnoText() : "";
    if (::close(fd) != 0 && !step) {
        step = "close";
        error = ErrnoText();
    }
    if (!step && ::rename(temp, path.c_str()) != 0) {
        step = "replace";
        error = ErrnoText();
    }
    if (step) {
        ::unlink(temp);
        Log::Error("Could not {} {}: {}", step, path, error);
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

int AtomicFile::RemoveLeftovers(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string base = std::filesystem::path(path).filename().string();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;  // no folder, nothing left behind
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTempOf(entry->d_name, base)) leftovers.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const auto& name : leftovers) {
        const std::string file = folder + "/" + name;
        // A write still under way (another process on the same folder) holds its file locked.
        if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); fd >= 0) {
            const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
            if (busy) continue;
        }
        if (::unlink(file.c_str()) == 0) {
            ++removed;
            Log::Info("Removed {}, left by an unfinished write", file);
        } else if (errno != ENOENT) {
            Log::Error("Could not remove {}, left by an unfinished write: {}", file, ErrnoText());
        }
    }
    return removed;
}

AtomicFile::ReadResult AtomicFile::Read(const std::string& path) {
    ReadResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.error = ErrnoText();
        return result;
    }
    char buffer[16384];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = ErrnoText();
            ::close(fd);
            result.bytes.clear();
            return result;
        }
        if (got == 0) break;
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    return result;
}

}  // namespace Platform
