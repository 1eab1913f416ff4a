// MemorySecretStore: a secret store that keeps everything in memory, for tests and tools.
#pragma once

#include "platform/storage/SecretStore.h"

#include <map>

namespace Platform {

class MemorySecretStore : public SecretStore {
  public:
    std::optional<std::string> Get(const std::string& key) override;
    bool Set(const std::string& key, const std::string& secret) override;
    bool Remove(const std::string& key) override;

    const std::map<std::string, std::string>& Entries() const { return entries; }

  private:
    std::map<std::string, std::string> entries;
};

}  // namespace Platform
