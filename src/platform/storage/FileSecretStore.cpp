// FileSecretStore: read-modify-write of a small JSON object, written atomically with mode 0600.
#include "platform/storage/FileSecretStore.h"

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform {

FileSecretStore::FileSecretStore(std::string path) : path(std::move(path)) {
    // A write cut short by a crash leaves a copy of the secrets beside the file.
    AtomicFile::RemoveLeftovers(this->path);
}

nlohmann::json FileSecretStore::ReadEntries(bool& damaged) const {
    damaged = false;
    auto file = AtomicFile::Read(path);
    if (file.status == AtomicFile::ReadStatus::Missing) return nlohmann::json::object();
    if (file.status == AtomicFile::ReadStatus::Failed) {
        Log::Error("Could not read the secrets file {}: {}", path, file.error);
        damaged = true;
        return nlohmann::json::object();
    }
    auto entries = nlohmann::json::parse(file.bytes, nullptr, false);
    if (!entries.is_object()) {
        // The content is never logged: it may hold secrets.
        Log::Error("The secrets file {} is damaged; its entries are dropped", path);
        damaged = true;
        return nlohmann::json::object();
    }
    return entries;
}

bool FileSecretStore::WriteEntries(const nlohmann::json& entries) const {
    if (entries.empty()) {
        if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
        Log::Error("Could not remove the secrets file {}: {}", path, std::strerror(errno));
        return false;
    }
    return AtomicFile::Write(path, entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             0600);
}

std::optional<std::string> FileSecretStore::Get(const std::string& key) {
    bool damaged = false;
    auto entries = ReadEntries(damaged);
    auto it = entries.find(key);
    if (it == entries.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool FileSecretStore::Set(const std::string& key, const std::string& secret) {
    bool damaged = false;
    auto entries = ReadEntries(damaged);
    entries[key] = secret;
    return WriteEntries(entries);
}

bool FileSecretStore::Remove(const std::string& key) {
    bool damaged = false;
    auto entries = ReadEntries(damaged);
    // A damaged file may still hold the secret: it is replaced by what could be read.
    if (!entries.contains(key) && !damaged) return true;
    entries.erase(key);
    return WriteEntries(entries);
}

}  // namespace Platform
