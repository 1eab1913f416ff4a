// DataFolder: resolves and creates the app's private data folder.
#include "platform/storage/DataFolder.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Platform {

namespace {

// Picks the folder from the settings, the environment or the account record, then makes sure it
// exists. File() goes through Path(), which calls Resolve() and checks the disk each time; nothing
// is cached here, so a changed setting counts from the next call.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return ".";
}

}  // namespace

std::string DataFolder::Resolve() {
    std::string configured = Settings::Instance().GetString("dataDir");
    if (!configured.empty()) return configured;
    // Relative XDG paths are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/vorlo";
    return HomeFolder() + "/.local/share/vorlo";
}

std::string DataFolder::Path() {
    namespace fs = std::filesystem;
    std::string folder = Resolve();
    std::error_code error;
    if (fs::is_directory(folder, error)) return folder;
    // True only when something was created, so a folder that was already there keeps its mode. The
    // mode is set on the last folder alone, not on parents created on the way.
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    if (!fs::is_directory(folder)) {
        Log::Error("Could not create the data folder {}: {}", folder, error.message());
    }
    return folder;
}

std::string DataFolder::File(const std::string& name) {
    return Path() + "/" + name;
}

}  // namespace Platform
