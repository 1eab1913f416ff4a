// ProfileManager: cache lookups and "account/load".
#include "social/ProfileManager.h"

#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "social/ServerTime.h"

#include <algorithm>
#include <optional>

namespace {

using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Json = DataReader::Json;

// Keeps loaded player records and decides whether a request is served from memory or from the
// server. GetProfile looks for a fresh record and otherwise hands over to LoadFromServer, whose
// reply fills the existing object in place, or a new one if none was cached. The reply also sets
// localProfile when the record belongs to the signed-in player. Delivery comes last, after the
// optional avatar download, and goes through one closure that caches the record and calls the
// caller back.
Profile::DateTime Now() {
    return Profile::DateTime{std::chrono::milliseconds(Platform::Time::Instance().UnixMillis())};
}

// A member that is absent or mistyped keeps what the record held.
void Fill(std::int32_t& field, const Json& data, const char* member) {
    if (const auto value = DataReader::Int32(data, member)) field = *value;
}

// Text that does not parse is logged and the old instant stays, so one bad clock does not spoil
// the rest of the reply.
void Fill(Profile::DateTime& field, const Json& data, const char* member) {
    const auto text = DataReader::String(data, member);
    if (!text) return;
    if (const auto value = ServerTime::Parse(*text)) {
        field = *value;
    } else {
        Platform::Log::Warning("Member \"{}\" is no date-time: \"{}\"; kept as it was", member, *text);
    }
}

}  // namespace

ProfileManager& ProfileManager::Instance() {
    // Allocated and not deleted, so no destructor runs at exit while other code might still use
    // the cache.
    static ProfileManager* manager = new ProfileManager();
    return *manager;
}

std::shared_ptr<Profile> ProfileManager::Find(std::int64_t playerId) const {
    // A linear search by id; a miss gives null, which callers take as not loaded yet.
    const auto found = std::find_if(loadedProfiles.begin(), loadedProfiles.end(),
                                    [playerId](const auto& profile) { return profile->id == playerId; });
    return found == loadedProfiles.end() ? nullptr : *found;
}

void ProfileManager::Cache(const std::shared_ptr<Profile>& profile) {
    // Compares pointers, not ids: a reloaded record is the same object, so caching it again
    // changes nothing.
    if (std::find(loadedProfiles.begin(), loadedProfiles.end(), profile) != loadedProfiles.end()) return;
    loadedProfiles.push_back(profile);
    Platform::Log::Info("Cached a new Profile! Count: {}", loadedProfiles.size());
}

void ProfileManager::GetProfile(std::int64_t playerId, Callback onDone, bool force, bool skipAvatar,
                                std::function<void()> onFailed) {
    Platform::Log::Info("Cached Profiles: {}", loadedProfiles.size());
    if (const auto cached = Find(playerId); cached && !force) {
        // A clock set back since the last fill counts as stale rather than fresh for ever.
        const auto age = Now() - cached->lastUpdated;
        // The upper bound is exclusive: a record 899,999 ms old is served from memory, one of
        // exactly 900,000 ms is loaded again, and so is one with a negative age.
        if (age >= std::chrono::milliseconds(0) && age < FreshFor) {
            Platform::Log::Info("Found existing profile for user {}", playerId);
            if (onDone) onDone(cached);
            return;
        }
    }
    LoadFromServer(playerId, std::move(onDone), skipAvatar, std::move(onFailed));
}

void ProfileManager::LoadFromServer(std::int64_t playerId, Callback onDone, bool skipAvatar,
                                    std::function<void()> onFailed) {
    // Looked up before the request and captured, so the reply updates the object that other
    // screens already hold and keeps it alive meanwhile.
    std::shared_ptr<Profile> existing = Find(playerId);
    Quarvel::API::APIMessage(Quarvel::API::Messages::AccountLoad, {{"accountId", playerId}})
        .Send([this, playerId, existing, onDone = std::move(onDone), skipAvatar,
               onFailed = std::move(onFailed)](const APIResponse& response) {
            if (response.isError) {
                if (response.error == Quarvel::API::Errors::AccountInvalid)
                    Platform::Log::Error(
                        "Failed to Load an account with the UserID of {} - No account exists with that ID!",
                        playerId);
                // On an error the record keeps its old values and its old lastUpdated, so a stale
                // one stays stale and the next request asks the server again.
                if (onFailed) onFailed();
                return;
            }
            std::shared_ptr<Profile> profile = existing;
            // A new record needs its id and base address before the avatar step, because GetImage
            // builds the download address from the two.
            if (!profile) {
                profile = std::make_shared<Profile>();
                profile->id = playerId;
                profile->imageUrl = Profile::AvatarBaseUrl();
            }

            const Json& data = DataReader::Data(response);
            if (const auto id = DataReader::Int32(data, "id")) profile->id = *id;
            if (const auto name = DataReader::String(data, "name")) profile->name = *name;
            Fill(profile->exp, data, "exp");
            Fill(profile->games, data, "games");
            Fill(profile->wins, data, "wins");
            Fill(profile->totalScore, data, "totalScore");
            // Other players' avatars change too: a reload lets a changed one be fetched again.
            profile->ReloadedAvatar(DataReader::Int64(data, "avatarVersion"));
            // Freshness counts from the reply, not from the end of the avatar download.
            profile->lastUpdated = Now();

            const std::uint32_t userId = Player::Instance().database.online.userId;
            // An id of 0 counts as nobody signed in. The balances, boosters and clocks are read
            // for the signed-in player's record alone; other records keep their defaults.
            if (userId != 0 && profile->id == static_cast<std::int64_t>(userId)) {
                Fill(profile->gems, data, "gems");
                Fill(profile->logic, data, "logic");
                Fill(profile->tickets, data, "tickets");
                Fill(profile->lastTicket, data, "lastTicket");
                Fill(profile->plusExpiry, data, "plusExpiry");
                Fill(profile->skips, data, "skips");
                Fill(profile->surveys, data, "surveys");
                Fill(profile->reduces, data, "reduces");
                Fill(profile->retries, data, "retries");
                Fill(profile->onlineFriends, data, "onlineFriends");
                // Set before delivery, so a callback that asks for LocalProfile already finds this
                // record.
                localProfile = profile;
            }

            // The closure holds the record by shared_ptr, which keeps a new one alive until the
            // avatar step ends and Cache takes it over.
            auto finish = [this, profile, onDone] {
                Cache(profile);
                if (onDone) onDone(profile);
            };
            // Without the avatar the record is delivered straight away, within the handling of the
            // reply.
            if (skipAvatar) return finish();
            // Sign-in and every screen wait on this: a failed avatar download still delivers the
            // record, without a picture.
            profile->GetImage([finish](const std::shared_ptr<const Platform::Picture>&) { finish(); },
                              [finish](const std::string&) { finish(); });
        });
}
