// Player: the token's way between record and secret store, and the experience curve.
#include "persist/Player.h"

#include "platform/core/Log.h"
#include "platform/storage/SecretStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

Player& Player::Instance() {
    static Player* player = [] {
        auto* created = new Player();
        created->Load();
        return created;
    }();
    return *player;
}

template <>
Quarvel::SaveData::SaveData<PlayerDatabase>& Quarvel::SaveData::SaveData<PlayerDatabase>::Instance() {
    return Player::Instance();
}

std::int32_t Player::LevelToExperience(float level) const {
    float experience = levelScale * level + ((level + 1) * level * 0.5f) * levelScale;
    // Past the 32-bit range (or not a number) the curve stops at its ends instead of overflowing.
    constexpr float top = 2147483648.0f;
    if (std::isnan(experience)) return 0;
    if (experience >= top) return std::numeric_limits<std::int32_t>::max();
    if (experience <= -top) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(experience);
}

std::int32_t Player::ExperienceToLevel(std::int32_t experience) const {
    if (levelScale > static_cast<float>(experience)) return 1;
    // A scale that does not grow the curve would never end the count.
    if (!(levelScale > 0)) return 1;
    std::int32_t level = 1;
    while (experience >= LevelToExperience(static_cast<float>(level))) {
        // The top of the 32-bit range is as high as the curve reaches.
        if (LevelToExperience(static_cast<float>(level)) == std::numeric_limits<std::int32_t>::max()) break;
        ++level;
    }
    return level;
}

void Player::ClearAccount() {
    database.online = OnlineAccount{};
    Platform::SecretStore::Instance().Remove(pendingKey);
    if (Platform::SecretStore::Instance().Remove(tokenKey)) {
        storedToken = "";
    } else {
        storedToken.reset();
        Platform::Log::Error("Could not remove the account token from the secret store");
    }
}

bool Player::BeforeSave() {
    const OnlineAccount& online = database.online;
    auto& store = Platform::SecretStore::Instance();
    if (!online.token.empty()) {
        if (storedToken == online.token) return true;
        // A new token: the whole account goes to the store first, so that a kill before the file
        // is written cannot leave a token whose account id nothing remembers.
        const nlohmann::ordered_json pending = {
            {"userId", online.userId}, {"name", online.name}, {"token", online.token}};
        pendingWritten = store.Set(pendingKey, pending.dump());
        if (!pendingWritten) Platform::Log::Warning("Could not note the new account in the secret store");
        if (!store.Set(tokenKey, online.token)) {
            storedToken.reset();
            Platform::Log::Error("Could not keep the account token in the secret store");
            return false;
        }
        storedToken = online.token;
        return true;
    }
    // A signed-out account (after a logout, or a new record) leaves no token behind. An account that
    // has an id but whose token could not be read keeps what the store holds.
    if (online.userId != 0 || storedToken == "") return true;
    if (!store.Remove(tokenKey)) {
        Platform::Log::Error("Could not remove the account token from the secret store");
        return false;
    }
    storedToken = "";
    return true;
}

void Player::AfterSave(bool written) {
    if (!pendingWritten || !written) return;
    pendingWritten = false;
    if (!Platform::SecretStore::Instance().Remove(pendingKey))
        Platform::Log::Warning("Could not remove the new account's note from the secret store");
}

void Player::TakeUpPending(const std::string& path) {
    auto& store = Platform::SecretStore::Instance();
    const auto text = store.Get(pendingKey);
    if (!text) return;
    const auto note = nlohmann::json::parse(*text, nullptr, false);
    const bool usable = note.is_object() && note.contains("userId") && note["userId"].is_number_unsigned() &&
                        note["userId"].get<std::uint64_t>() > 0 &&
                        note["userId"].get<std::uint64_t>() <= UINT32_MAX && note.contains("token") &&
                        note["token"].is_string() && !note["token"].get<std::string>().empty() &&
                        note.value("name", nlohmann::json()).is_string();
    OnlineAccount& online = database.online;
    if (!usable || note["userId"].get<std::uint32_t>() == online.userId) {
        if (!usable) Platform::Log::Warning("An unreadable new-account note in the secret store; removed");
        store.Remove(pendingKey);
        return;
    }
    Platform::Log::Warning("The save of account {} was cut short; it is taken up again",
                           note["userId"].get<std::uint32_t>());
    online.userId = note["userId"].get<std::uint32_t>();
    online.name = note.value("name", "");
    online.token = note["token"].get<std::string>();
    storedToken.reset();
    Save(path);
}

void Player::AfterLoad(const std::string& path) {
    OnlineAccount& online = database.online;
    auto& store = Platform::SecretStore::Instance();
    if (online.token.empty()) {
        storedToken = store.Get(tokenKey).value_or("");
        online.token = *storedToken;
        TakeUpPending(path);
        return;
    }
    // A file from before the secret store holds the token in the clear: move it and rewrite the file
    // at once. If the store refuses it, the file keeps it rather than losing the sign-in.
    Platform::Log::Warning(
        "SaveData file {} holds the account token in the clear; moving it to the secret store", path);
    if (!store.Set(tokenKey, online.token)) {
        Platform::Log::Error(
            "Could not move the account token into the secret store; the file keeps it for now");
        return;
    }
    storedToken = online.token;
    Save(path);
}
