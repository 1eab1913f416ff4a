// Player: the one holder of the game's saved record (volumes, the signed-in account) and the
// experience curve. The account token is kept in the secret store, never in the file.
#pragma once

#include "persist/PlayerDatabase.h"

#include <cstdint>
#include <optional>
#include <string>

class Player : public Quarvel::SaveData::SaveData<PlayerDatabase> {
  public:
    // The secret store's key of the account token.
    static constexpr const char* tokenKey = "accountToken";
    // The secret store's key of a new account on its way to the file: its id, name and token in one
    // entry, written before anything else and removed once the file holds the account. A start that
    // finds it and a file without that account takes the account up (a save cut short by a kill).
    static constexpr const char* pendingKey = "accountPending";

    // Created on first use with a new record, which is then loaded from the file.
    static Player& Instance();

    // The game uses Instance(); a Player of its own (not loaded yet) is for tools and tests.
    Player() = default;
    explicit Player(std::string path) : SaveData(std::move(path)) {}

    // The base of the experience curve.
    float levelScale = 100;

    // Total experience at which level + 1 begins: 50 × L × (L + 3) at the usual scale.
    std::int32_t LevelToExperience(float level) const;
    // The level of that much experience, at least 1.
    std::int32_t ExperienceToLevel(std::int32_t experience) const;

    // Signs the device out: the account becomes a new, empty one and its token leaves the secret
    // store. The file is written by the next Save().
    void ClearAccount();

  protected:
    bool BeforeSave() override;
    void AfterSave(bool written) override;
    void AfterLoad(const std::string& path) override;

  private:
    // Takes up the account of a save cut short, or forgets a note whose account the file holds.
    void TakeUpPending(const std::string& path);

    // What the secret store is known to hold for the token; nothing until it was asked or written.
    std::optional<std::string> storedToken;
    bool pendingWritten = false;  // this save wrote the pending note; the file written, it goes
};
