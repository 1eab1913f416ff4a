// FileSecretStore: secrets in one owner-only (0600) JSON file, for machines without a Secret Service.
#pragma once

#include "platform/storage/SecretStore.h"

#include <nlohmann/json.hpp>

namespace Platform {

class FileSecretStore : public SecretStore {
  public:
    // Removes what unfinished writes of an earlier run left beside the file.
    explicit FileSecretStore(std::string path);

    std::optional<std::string> Get(const std::string& key) override;
    bool Set(const std::string& key, const std::string& secret) override;
    bool Remove(const std::string& key) override;

    const std::string& Path() const { return path; }

  private:
    // The file's entries; a missing file is empty, and so is an unreadable one (logged, and
    // damaged set).
    nlohmann::json ReadEntries(bool& damaged) const;
    bool WriteEntries(const nlohmann::json& entries) const;

    std::string path;
};

}  // namespace Platform
