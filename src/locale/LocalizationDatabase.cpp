// LocalizationDatabase: reading and searching the shipped text table.
#include "locale/LocalizationDatabase.h"

#include "util/JsonRecord.h"

namespace Quarvel::Language {
namespace {

// Turns the JSON document into key and locale records and searches the keys. FromJson reads two
// independent arrays, so a missing "keys" array doesn't stop the locales from loading. KeyExists
// hands out pointers into the keys vector, which hold only until that vector is changed or
// destroyed.
constexpr const char* kTable = "LocalizationDatabase";

}  // namespace

LocalizationDatabase LocalizationDatabase::FromJson(const nlohmann::json& document) {
    LocalizationDatabase database;
    if (const auto* keys = JsonRecord::Array(document, "keys", kTable)) {
        for (const auto& element : *keys) {
            // One element that is not a record is skipped and the rest are still read.
            if (!JsonRecord::IsRecord(element, "keys", kTable)) continue;
            LocaleKey key;
            // A record without a readable id keeps 0 and, if it comes first, is the one found for
            // number 0.
            JsonRecord::Read(element, "id", key.id, kTable);
            JsonRecord::Read(element, "key", key.key, kTable);
            database.keys.push_back(std::move(key));
        }
    }
    if (const auto* locales = JsonRecord::Array(document, "locales", kTable)) {
        for (const auto& element : *locales) {
            if (!JsonRecord::IsRecord(element, "locales", kTable)) continue;
            Locale locale;
            JsonRecord::Read(element, "id", locale.id, kTable);
            JsonRecord::Read(element, "name", locale.name, kTable);
            // A locale without an entries array is still added, so it can be selected, but its
            // lookups find no text.
            if (const auto* entries = JsonRecord::Array(element, "entries", kTable)) {
                for (const auto& item : *entries) {
                    if (!JsonRecord::IsRecord(item, "entries", kTable)) continue;
                    LocaleEntry entry;
                    JsonRecord::Read(item, "key", entry.key, kTable);
                    JsonRecord::Read(item, "text", entry.text, kTable);
                    locale.entries.push_back(std::move(entry));
                }
            }
            database.locales.push_back(std::move(locale));
        }
    }
    return database;
}

bool LocalizationDatabase::KeyExists(const std::string& key, const LocaleKey*& found) const {
    // Cleared before the search so that callers who ignore the result still see null on a miss.
    found = nullptr;
    for (const auto& candidate : keys) {
        // The first match in file order wins; a later duplicate name is stored but not reached by
        // this search.
        if (candidate.key == key) {
            found = &candidate;
            return true;
        }
    }
    return false;
}

// Scans in the same way by number, so ids may have gaps and come in any order.
bool LocalizationDatabase::KeyExists(std::int32_t id, const LocaleKey*& found) const {
    found = nullptr;
    for (const auto& candidate : keys) {
        if (candidate.id == id) {
            found = &candidate;
            return true;
        }
    }
    return false;
}

}  // namespace Quarvel::Language
