// KeyringSecretStore: secrets in the session's Secret Service (libsecret), under a schema of our own
// and tied to this installation's data folder, so two installations never share a token. Where no
// Secret Service answers (no session bus, no keyring, a failing call) it falls back to a private file.
#pragma once

#include "platform/storage/FileSecretStore.h"

namespace Platform {

class KeyringSecretStore : public SecretStore {
  public:
    static constexpr const char* fallbackFileName = "secrets.json";

    KeyringSecretStore(std::string dataFolder, std::string fallbackPath);

    std::optional<std::string> Get(const std::string& key) override;
    bool Set(const std::string& key, const std::string& secret) override;
    bool Remove(const std::string& key) override;

    // Whether a session bus is there to ask (the Secret Service itself may still be missing).
    static bool SessionBusAvailable();

  private:
    // Puts the secret into the Secret Service and drops any copy in the file; false (with the
    // fallback warning) when the service refused it.
    bool StoreInService(const std::string& key, const std::string& secret);
    // Logs once per store that secrets go to the file, and why.
    void WarnFallback(const std::string& reason);

    std::string dataFolder;
    FileSecretStore fallback;
    bool warned = false;
};

}  // namespace Platform
