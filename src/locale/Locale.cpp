// Locale: the lookup of one language's texts.
#include "locale/Locale.h"

#include "locale/Localization.h"
#include "locale/TextFormat.h"

namespace Quarvel::Language {

// Finds a text by scanning the entries for a key number. The name and number overloads first ask
// the Localization singleton for the key record, so they depend on its key table as well as on
// this locale.
std::string Locale::GetText(const LocaleKey* key) const {
    if (!key) return kInvalidKey;
    for (const auto& entry : entries) {
        if (entry.key == key->id) return entry.text;
    }
    return std::string(kInvalidKey) + kKeyTypeName;
}

std::string Locale::GetText(const std::string& key) const {
    return GetText(Localization::Instance().GetKey(key));
}

std::string Locale::GetText(std::int32_t keyId) const {
    return GetText(Localization::Instance().GetKey(keyId));
}

std::string Locale::GetText(const std::string& key, const std::vector<std::string>& values) const {
    // The stored text reaches Format without Unescape, so a written \n stays a backslash and an n
    // here.
    return TextFormat::Format(GetText(key), values);
}

std::string Locale::GetText(std::int32_t keyId, const std::vector<std::string>& values) const {
    return TextFormat::Format(GetText(keyId), values);
}

// Looks at the entries alone: a number with an entry but no key record gives true here, yet
// GetText(keyId) gives the invalid-key marker.
bool Locale::ValueExists(std::int32_t keyId) const {
    for (const auto& entry : entries) {
        if (entry.key == keyId) return true;
    }
    return false;
}

}  // namespace Quarvel::Language
