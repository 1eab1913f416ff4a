// MemorySecretStore: a map behind the secret store interface.
#include "platform/storage/MemorySecretStore.h"

namespace Platform {

// Answers from a map held by the object, so secrets last only as long as it does; Remove succeeds
// for an absent key too.
std::optional<std::string> MemorySecretStore::Get(const std::string& key) {
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

bool MemorySecretStore::Set(const std::string& key, const std::string& secret) {
    entries[key] = secret;
    return true;
}

bool MemorySecretStore::Remove(const std::string& key) {
    entries.erase(key);
    return true;
}

}  // namespace Platform
