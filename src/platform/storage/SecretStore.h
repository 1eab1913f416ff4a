// SecretStore: where credentials live, out of every file written in the clear. One process-wide
// instance, replaceable so tests can run on an in-memory store.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Platform {

class SecretStore {
  public:
    virtual ~SecretStore() = default;

    // The secret stored under key, or nothing when there is none or it cannot be read.
    virtual std::optional<std::string> Get(const std::string& key) = 0;
    // Stores secret under key, replacing an older one. False when it could not be stored.
    virtual bool Set(const std::string& key, const std::string& secret) = 0;
    // Forgets key. False when a stored secret may be left behind.
    virtual bool Remove(const std::string& key) = 0;

    // The process's store, created on first use: the Secret Service of the session, with a private
    // file in the data folder when none is reachable. Main thread only.
    static SecretStore& Instance();
    // Replaces the process's store (tests). Null brings back the default on the next Instance().
    static void SetInstance(std::shared_ptr<SecretStore> store);
};

}  // namespace Platform
