// Locale: one language of the localisation table and the lookup of its texts.
#pragma once

#include "locale/LocaleEntry.h"
#include "locale/LocaleKey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvel::Language {

struct Locale {
    // What a lookup gives for a key the table lacks; followed by the key record's type name when the
    // key exists but this locale has no entry for it.
    static constexpr const char* kInvalidKey = "InvalidLocaleKey: ";
    static constexpr const char* kKeyTypeName = "Quarvel.Language.LocaleKey";

    std::int32_t id = 0;
    std::string name;  // shown in logs
    std::vector<LocaleEntry> entries;

    // The text of the first entry for the key's number; no fallback to another locale.
    std::string GetText(const LocaleKey* key) const;
    std::string GetText(const std::string& key) const;
    std::string GetText(std::int32_t keyId) const;
    // The text used as a format: {0}, {1}, … are filled from values.
    std::string GetText(const std::string& key, const std::vector<std::string>& values) const;
    std::string GetText(std::int32_t keyId, const std::vector<std::string>& values) const;

    bool ValueExists(std::int32_t keyId) const;
    bool ValueExists(const LocaleKey& key) const { return ValueExists(key.id); }
};

}  // namespace Quarvel::Language
