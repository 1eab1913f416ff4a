// Localization: the text table, the locale in use, and the event that tells every label to rebuild
// its text when the locale changes. One instance for the process; main thread only.
#pragma once

#include "locale/LocalizationDatabase.h"
#include "util/Event.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quarvel::Language {

class Localization {
  public:
    static constexpr std::int32_t defaultLocaleId = 0;

    // The first call loads the table ("LocalizationDatabase" among the assets) and locale 0.
    static Localization& Instance();

    // Makes the locale with that id current; an unknown id falls back to the table's first locale.
    void LoadLocale(std::int32_t id);
    void LoadLocale(const Locale& locale);

    bool LocaleExists(std::int32_t id) const { return GetLocale(id) != nullptr; }
    const Locale* GetLocale(std::int32_t id) const;
    const LocaleKey* GetKey(const std::string& key) const;
    const LocaleKey* GetKey(std::int32_t id) const;

    const LocalizationDatabase& Database() const { return database; }
    // None only when the table has no locales at all.
    const Locale* CurrentLocale() const { return currentLocale; }

    // The current locale's text for a key, as code looks texts up ("badwords", "chatslowdown").
    std::string GetText(const std::string& key) const;
    std::string GetText(const std::string& key, const std::vector<std::string>& values) const;

    // The language drop-down's pick: loads the locale if it exists, else logs and changes nothing.
    bool SelectLocale(std::int32_t id);

    // The version line: the "version" text, the app version, the build and the server status (with
    // its colour markup for the label).
    std::string VersionLine(const std::string& appVersion, const std::string& buildId) const;

    // Raised after every locale change.
    Event<> OnLocaleChange;

  private:
    Localization();
    void MakeCurrent(const Locale& locale);

    LocalizationDatabase database;
    const Locale* currentLocale = nullptr;
    std::unique_ptr<Locale> outsideLocale;  // a locale handed in that is not one of the table's
};

}  // namespace Quarvel::Language
