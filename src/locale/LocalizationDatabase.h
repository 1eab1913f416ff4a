// LocalizationDatabase: the shipped text table, its locales and its keys in file order.
#pragma once

#include "locale/Locale.h"
#include "locale/LocaleKey.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Quarvel::Language {

struct LocalizationDatabase {
    std::vector<Locale> locales;
    std::vector<LocaleKey> keys;

    // Reads the table's JSON; members that are missing or mistyped are logged and left at their
    // defaults, so a damaged table still gives what it can.
    static LocalizationDatabase FromJson(const nlohmann::json& document);

    // The first key of that name or number; found hands it out (none when there is none).
    bool KeyExists(const std::string& key, const LocaleKey*& found) const;
    bool KeyExists(std::int32_t id, const LocaleKey*& found) const;
};

}  // namespace Quarvel::Language
