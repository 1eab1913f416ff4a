// StoreItem: one currency or booster that prices are paid in and payouts paid out in, defined by a
// small file shipped with the app (store/items/*.json: kind, id, localeKey, icon). Each kind is bound
// to one counter of the signed-in player's profile, the client's copy of that balance.
#pragma once

#include "social/Profile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ProductDefinition;

enum class StoreItemKind {
    Gems,
    GameTickets,
    Logic,
    BoosterAnswer,
    BoosterReduce,
    BoosterRefresh,
    BoosterSurvey
};

class StoreItem {
  public:
    // The kind named as in the definition files ("Gems", "GameTickets", ...), or none.
    static std::optional<StoreItemKind> KindNamed(std::string_view name);
    // The definition file's record; none (logged, naming `path`) when it is not one.
    static std::optional<StoreItem> FromJson(const nlohmann::json& record, const std::string& path);
    // Loads the definition a resource path names; none when the path breaks the resource rule (logged
    // "Failed to Load StoreItem, path was invalid!") or the file is missing or no definition (logged).
    static std::optional<StoreItem> Load(const std::string& resourcePath);

    // The profile counter this kind stands for.
    static std::int32_t& Counter(Profile& profile, StoreItemKind kind);

    // Adds amount × factor (in 32-bit floating point, truncated toward zero) to the local player's
    // counter; a negative amount subtracts. Nothing without a signed-in player.
    void Reward(const ProductDefinition* product, std::int32_t amount, float factor) const;
    // Whether the local player holds at least `amount`; false without a signed-in player.
    bool Has(std::int32_t amount) const;
    void Use(const ProductDefinition*) const {}

    // The item's name in the current locale.
    std::string Name() const;

    std::int32_t id = 0;
    StoreItemKind kind = StoreItemKind::Gems;
    std::string localeKey;
    std::optional<std::string> icon;  // the picture, relative to the assets
};
