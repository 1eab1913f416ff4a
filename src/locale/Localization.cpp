// Localization: loading the text table and switching locales.
#include "locale/Localization.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "util/JsonRecord.h"

namespace Quarvel::Language {

// Holds the text table and a pointer to the locale in use. The first Instance() call reads the
// table and then loads the default locale; each later switch also ends in MakeCurrent, which sets
// the pointer and raises the event. The pointer refers into database.locales or to outsideLocale,
// so neither may be replaced or resized without making a locale current again.
Localization& Localization::Instance() {
    static auto* instance = [] {
        auto* created = new Localization();
        // This runs inside the static's initialiser, so nothing it reaches may call Instance():
        // re-entering that initialisation is undefined behaviour.
        created->LoadLocale(defaultLocaleId);
        return created;
    }();
    return *instance;
}

Localization::Localization() {
    Platform::Log::Info("Initializing Localization System... Loading Localization Database...");
    const auto document = JsonRecord::LoadFile(Platform::Paths::Asset("data/LocalizationDatabase.json"),
                                               "LocalizationDatabase");
    // After a failed load the table is empty and currentLocale stays null, so lookups return
    // kInvalidKey.
    if (!document) return;
    database = LocalizationDatabase::FromJson(*document);
    Platform::Log::Info("Localization Database Loaded! {} total Locales.", database.locales.size());
}

void Localization::LoadLocale(std::int32_t id) {
    if (const Locale* locale = GetLocale(id)) {
        MakeCurrent(*locale);
        return;
    }
    if (database.locales.empty()) {
        Platform::Log::Warning(
            "Couldn't find a Locale with an ID of {}, and there are no Locales to use instead", id);
        return;
    }
    const Locale& first = database.locales.front();
    Platform::Log::Warning("Couldn't find a Locale with an ID of {}. Using {} (ID: {}) instead", id,
                           first.name, first.id);
    MakeCurrent(first);
}

void Localization::LoadLocale(const Locale& locale) {
    for (const auto& own : database.locales) {
        // Compared by address, not by id: a copy of a table locale counts as an outside one.
        if (&own == &locale) {
            MakeCurrent(own);
            return;
        }
    }
    // The new copy is complete before the old one is freed, so handing in the current outside
    // locale again works.
    outsideLocale = std::make_unique<Locale>(locale);
    MakeCurrent(*outsideLocale);
}

void Localization::MakeCurrent(const Locale& locale) {
    // Set before the event is raised, because the labels' handlers read CurrentLocale() to rebuild
    // their text.
    currentLocale = &locale;
    Platform::Log::Info("Changed Locale to {}", locale.name);
    OnLocaleChange.Raise();
}

const Locale* Localization::GetLocale(std::int32_t id) const {
    for (const auto& locale : database.locales) {
        if (locale.id == id) return &locale;
    }
    return nullptr;
}

const LocaleKey* Localization::GetKey(const std::string& key) const {
    const LocaleKey* found = nullptr;
    // The result can be dropped, since KeyExists sets found to null on a miss.
    database.KeyExists(key, found);
    return found;
}

const LocaleKey* Localization::GetKey(std::int32_t id) const {
    const LocaleKey* found = nullptr;
    database.KeyExists(id, found);
    return found;
}

std::string Localization::GetText(const std::string& key) const {
    return currentLocale ? currentLocale->GetText(GetKey(key)) : Locale::kInvalidKey;
}

std::string Localization::GetText(const std::string& key, const std::vector<std::string>& values) const {
    return currentLocale ? currentLocale->GetText(key, values) : Locale::kInvalidKey;
}

bool Localization::SelectLocale(std::int32_t id) {
    // Tested first because LoadLocale would switch to the table's first locale for an unknown id
    // instead of leaving the current one.
    if (!LocaleExists(id)) {
        Platform::Log::Error("Failed to Load Locale {} as it doesn't exist!", id);
        return false;
    }
    LoadLocale(id);
    return true;
}

std::string Localization::VersionLine(const std::string& appVersion, const std::string& buildId) const {
    // Labels colour by hex value only; lime is #00FF00.
    return GetText("version") + " " + appVersion + " (Build " + buildId +
           ")\nServer Status: <color=#00FF00>Connected!</color>";
}

}  // namespace Quarvel::Language
