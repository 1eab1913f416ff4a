// StoreItem: the definition files and the profile counter behind each kind.
#include "store/StoreItem.h"

#include "locale/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "social/ProfileManager.h"
#include "store/StoreDatabase.h"

#include <array>
#include <cmath>
#include <fstream>
#include <utility>

namespace {

// The array size must match the number of rows. A larger size would add blank rows whose empty
// name matches an empty text and yields Gems.
constexpr std::array<std::pair<std::string_view, StoreItemKind>, 7> kKinds{{
    {"Gems", StoreItemKind::Gems},
    {"GameTickets", StoreItemKind::GameTickets},
    {"Logic", StoreItemKind::Logic},
    {"BoosterAnswer", StoreItemKind::BoosterAnswer},
    {"BoosterReduce", StoreItemKind::BoosterReduce},
    {"BoosterRefresh", StoreItemKind::BoosterRefresh},
    {"BoosterSurvey", StoreItemKind::BoosterSurvey},
}};

}  // namespace

std::optional<StoreItemKind> StoreItem::KindNamed(std::string_view name) {
    for (const auto& [text, kind] : kKinds)
        if (text == name) return kind;
    return std::nullopt;
}

// `path` serves only the log messages. Kind and id are mandatory; localeKey and icon may be
// absent.
std::optional<StoreItem> StoreItem::FromJson(const nlohmann::json& record, const std::string& path) {
    const auto bad = [&](const char* why) {
        Platform::Log::Error("Store item {} is not usable: {}", path, why);
        return std::nullopt;
    };
    if (!record.is_object()) return bad("not a JSON object");
    StoreItem item;
    const auto kind = record.find("kind");
    if (kind == record.end() || !kind->is_string()) return bad("\"kind\" is missing or not a text");
    const auto known = KindNamed(kind->get<std::string>());
    // Refused here because the item would otherwise keep its default kind, Gems, and pay out the
    // wrong currency.
    if (!known) return bad("\"kind\" names no store item kind");
    item.kind = *known;
    const auto id = record.find("id");
    if (id == record.end() || !id->is_number_integer()) return bad("\"id\" is missing or not a whole number");
    // An unsigned number too large for 64 signed bits turns negative in this conversion, so the
    // range check below refuses it as well: 18446744073709551615 becomes -1.
    const auto value = id->get<std::int64_t>();
    if (value < 0 || value > INT32_MAX) return bad("\"id\" is out of range");
    item.id = static_cast<std::int32_t>(value);
    if (const auto key = record.find("localeKey"); key != record.end()) {
        // A null counts as a wrong type here, unlike in the catalogue, where null means absent.
        if (!key->is_string()) return bad("\"localeKey\" is not a text");
        item.localeKey = key->get<std::string>();
    }
    if (const auto icon = record.find("icon"); icon != record.end()) {
        if (!icon->is_string()) return bad("\"icon\" is not a text");
        // A bad icon path is logged but does not reject the item; it is kept without a picture.
        item.icon = StoreAsset(icon->get<std::string>(), "Failed to Load Item Icon, path was invalid!");
    }
    return item;
}

// Goes from resource path to asset to file, then hands the parsed record to FromJson. An empty
// path gives none without a log line.
std::optional<StoreItem> StoreItem::Load(const std::string& resourcePath) {
    const auto asset = StoreAsset(resourcePath, "Failed to Load StoreItem, path was invalid!");
    if (!asset) return std::nullopt;
    const std::string file = Platform::Paths::Asset(*asset);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Platform::Log::Error("Store item {} cannot be read", file);
        return std::nullopt;
    }
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) {
        Platform::Log::Error("Store item {} is not valid JSON", file);
        return std::nullopt;
    }
    return FromJson(document, file);
}

// Returns a reference into the profile, so Reward can write through it and Has can read the same
// field. The counters' names differ from the kinds' for some boosters: BoosterAnswer is `skips`
// and BoosterRefresh is `retries`.
std::int32_t& StoreItem::Counter(Profile& profile, StoreItemKind kind) {
    switch (kind) {
        case StoreItemKind::Gems:
            return profile.gems;
        case StoreItemKind::GameTickets:
            return profile.tickets;
        case StoreItemKind::Logic:
            return profile.logic;
        case StoreItemKind::BoosterAnswer:
            return profile.skips;
        case StoreItemKind::BoosterReduce:
            return profile.reduces;
        case StoreItemKind::BoosterRefresh:
            return profile.retries;
        case StoreItemKind::BoosterSurvey:
            return profile.surveys;
    }
    // Reached only by a value that is none of the enumerators; a new kind needs its own case, or
    // it would count as gems.
    return profile.gems;
}

void StoreItem::Reward(const ProductDefinition*, std::int32_t amount, float factor) const {
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile) return;
    const float scaled = static_cast<float>(amount) * factor;
    // Truncation drops the fraction on both sides of zero: 5 at a factor of 1.5 is 7.5 and adds 7,
    // and -5 subtracts 7.
    Counter(*profile, kind) += static_cast<std::int32_t>(std::trunc(scaled));
}

bool StoreItem::Has(std::int32_t amount) const {
    const auto profile = ProfileManager::Instance().LocalProfile();
    // The profile is tested first, so the counter is not touched without a player. This only
    // compares; nothing is reserved or deducted.
    return profile && Counter(*profile, kind) >= amount;
}

std::string StoreItem::Name() const {
    return Quarvel::Language::Localization::Instance().GetText(localeKey);
}
