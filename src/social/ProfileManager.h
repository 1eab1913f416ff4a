// ProfileManager: the process's cache of profiles, loaded with "account/load" and fresh for 900 s, and
// the signed-in player's own record (LocalProfile), whose balances the screens read and change.
// Main thread only.
#pragma once

#include "social/Profile.h"
#include "util/Event.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ProfileManager {
  public:
    using Callback = std::function<void(std::shared_ptr<Profile>)>;

    static constexpr std::chrono::milliseconds FreshFor{900'000};

    // Created on first use; lives until the process ends.
    static ProfileManager& Instance();

    // The signed-in player's record; null until their own id was first loaded.
    std::shared_ptr<Profile> LocalProfile() const { return localProfile; }

    // Delivers the player's record: the cached one while fresh (unless `force`), else a reload that fills
    // the same object. Unless `skipAvatar`, a reload delivers once the avatar was fetched, or failed to
    // be. An unknown player is logged and `onDone` (which may be empty) is not called; a caller that
    // must not wait for ever (sign-in) passes `onFailed`, run instead on any error reply.
    void GetProfile(std::int64_t playerId, Callback onDone, bool force = false, bool skipAvatar = false,
                    std::function<void()> onFailed = {});
    // Always asks the server.
    void LoadFromServer(std::int64_t playerId, Callback onDone, bool skipAvatar,
                        std::function<void()> onFailed = {});

    // The cache, in the order records were added. Never shrinks.
    const std::vector<std::shared_ptr<Profile>>& LoadedProfiles() const { return loadedProfiles; }

    // Raised when the signed-in player's avatar was replaced.
    Quarvel::Event<> OnAvatarChanged;

  private:
    ProfileManager() = default;

    std::shared_ptr<Profile> Find(std::int64_t playerId) const;
    void Cache(const std::shared_ptr<Profile>& profile);

    std::vector<std::shared_ptr<Profile>> loadedProfiles;
    std::shared_ptr<Profile> localProfile;
};
