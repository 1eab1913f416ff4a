// Tests of the text table: loading, locale changes with their fallback, and text lookup.
#include "locale/Localization.h"
#include "support/LogCapture.h"
#include "locale/TempAssets.h"

#include <gtest/gtest.h>

namespace {

using Platform::LogLevel;
using Quarvel::Language::Locale;
using Quarvel::Language::Localization;

// Each test puts a JSON table into a temporary asset folder, lets the first use of
// Localization::Instance() load it, and checks the table, the current locale, the texts and the
// captured log. The write has to come before that first use, or an empty table is loaded. The
// tests also expect a freshly loaded instance: the one without a file would fail if an earlier
// table were still in memory. The shared table has deliberate oddities: English gives key 1 twice,
// number 7 belongs to both "score" and "Score", and key 9 has no text.
constexpr const char* kTable = R"({
  "locales": [
    {"id": 0, "name": "English", "entries": [
      {"key": 7, "text": "Score {0}"}, {"key": 1, "text": "Hello"}, {"key": 3, "text": "Version"},
      {"key": 1, "text": "Second hello"}]},
    {"id": 1, "name": "Français", "entries": [{"key": 7, "text": "Points"}, {"key": 3, "text": "Version"}]}
  ],
  "keys": [{"id": 7, "key": "score"}, {"id": 1, "key": "greeting"}, {"id": 3, "key": "version"},
           {"id": 9, "key": "untranslated"}, {"id": 7, "key": "Score"}]
})";

class LocalizationTest : public ::testing::Test {
  protected:
    Testing::TempAssets assets;
    Testing::LogCapture log;
};

TEST_F(LocalizationTest, LoadsTheTableAndStartsWithLocaleZero) {
    assets.Write("data/LocalizationDatabase.json", kTable);
    auto& localization = Localization::Instance();
    EXPECT_TRUE(
        log.Has(LogLevel::Info, "Initializing Localization System... Loading Localization Database..."));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Localization Database Loaded! 2 total Locales."));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Changed Locale to English"));
    ASSERT_NE(localization.CurrentLocale(), nullptr);
    EXPECT_EQ(localization.CurrentLocale()->id, 0);
    // Duplicates are kept on loading, so the two keys with number 7 both count towards the five.
    EXPECT_EQ(localization.Database().keys.size(), 5u);
}

TEST_F(LocalizationTest, TextsAreFoundByKeyAndNumberWithTheInvalidKeyTextsOtherwise) {
    assets.Write("data/LocalizationDatabase.json", kTable);
    const Locale& english = *Localization::Instance().CurrentLocale();
    EXPECT_EQ(english.GetText("score"), "Score {0}");
    EXPECT_EQ(english.GetText(7), "Score {0}");
    EXPECT_EQ(english.GetText("greeting"), "Hello");  // the first entry for a key number wins
    // The first value replaces {0}, so "Score {0}" with "3" gives "Score 3". Without values, as
    // above, the placeholder stays in the text.
    EXPECT_EQ(english.GetText("score", {"3"}), "Score 3");
    EXPECT_EQ(english.GetText(7, {"12"}), "Score 12");
    EXPECT_EQ(english.GetText("SCORE"), "InvalidLocaleKey: ");  // keys are case-sensitive
    EXPECT_EQ(english.GetText(42), "InvalidLocaleKey: ");
    // Key 9 is listed but has no English entry, and the type name follows the colon. A key that is
    // not listed at all ends right after it.
    EXPECT_EQ(english.GetText("untranslated"), "InvalidLocaleKey: Quarvel.Language.LocaleKey");
    EXPECT_TRUE(english.ValueExists(3));
    EXPECT_FALSE(english.ValueExists(9));
    EXPECT_EQ(Localization::Instance().GetText("greeting"), "Hello");

    const Quarvel::Language::LocaleKey* found = nullptr;
    EXPECT_TRUE(Localization::Instance().Database().KeyExists(7, found));
    EXPECT_EQ(found->key, "score");  // the first of two keys with number 7
    // A failed lookup must also clear the pointer, which still holds "score" from the lookup
    // before.
    EXPECT_FALSE(Localization::Instance().Database().KeyExists("missing", found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(LocalizationTest, AnUnknownLocaleFallsBackToTheFirstAndEveryChangeRaisesTheEvent) {
    assets.Write("data/LocalizationDatabase.json", kTable);
    auto& localization = Localization::Instance();
    int changes = 0;
    // Subscribed after the instance has loaded locale 0, so that first change is not counted.
    localization.OnLocaleChange.Subscribe([&] { ++changes; });

    localization.LoadLocale(1);
    EXPECT_EQ(localization.CurrentLocale()->name, "Français");
    EXPECT_EQ(localization.GetText("score"), "Points");
    localization.LoadLocale(99);
    EXPECT_EQ(localization.CurrentLocale()->id, 0);
    EXPECT_TRUE(
        log.Has(LogLevel::Warning, "Couldn't find a Locale with an ID of 99. Using English (ID: 0) instead"));
    // One for locale 1 and one for the fallback from 99, which raises the event like a normal
    // change.
    EXPECT_EQ(changes, 2);

    // This locale is not in the table, yet "greeting" still resolves to number 1 through the
    // table's keys, and that number then finds "Howdy" here.
    Locale custom{5, "Custom", {{1, "Howdy"}}};
    localization.LoadLocale(custom);
    EXPECT_EQ(localization.GetText("greeting"), "Howdy");
    EXPECT_EQ(changes, 3);
}

TEST_F(LocalizationTest, TheLanguagePickLoadsOnlyLocalesThatExist) {
    assets.Write("data/LocalizationDatabase.json", kTable);
    auto& localization = Localization::Instance();
    // Unlike LoadLocale(99), a failed pick does not fall back: it returns false and keeps the
    // current locale.
    EXPECT_FALSE(localization.SelectLocale(4));
    EXPECT_TRUE(log.Has(LogLevel::Error, "Failed to Load Locale 4 as it doesn't exist!"));
    EXPECT_EQ(localization.CurrentLocale()->id, 0);
    EXPECT_TRUE(localization.SelectLocale(1));
    EXPECT_EQ(localization.CurrentLocale()->id, 1);
}

TEST_F(LocalizationTest, TheVersionLineCarriesTheLocaleWordBuildAndStatusMarkup) {
    assets.Write("data/LocalizationDatabase.json", kTable);
    EXPECT_EQ(Localization::Instance().VersionLine("1.4.2", "b81f"),
              "Version 1.4.2 (Build b81f)\nServer Status: <color=#00FF00>Connected!</color>");
}

TEST_F(LocalizationTest, AMissingTableGivesAnEmptyTableAndInvalidKeyTexts) {
    auto& localization = Localization::Instance();
    EXPECT_TRUE(localization.Database().locales.empty());
    EXPECT_EQ(localization.CurrentLocale(), nullptr);
    EXPECT_EQ(localization.GetText("badwords"), "InvalidLocaleKey: ");
    localization.LoadLocale(3);  // nothing to fall back to: still no locale, and no crash
    EXPECT_EQ(localization.CurrentLocale(), nullptr);
}

TEST_F(LocalizationTest, ADamagedTableKeepsWhatCanBeRead) {
    assets.Write("data/LocalizationDatabase.json", R"({
      "locales": [{"id": "zero", "name": "English", "entries": [{"key": 1, "text": 5}, 3, {"key": 1, "text": "Hi"}]},
                  "not a locale"],
      "keys": {"id": 1}
    })");
    auto& localization = Localization::Instance();
    ASSERT_EQ(localization.Database().locales.size(), 1u);
    EXPECT_EQ(localization.CurrentLocale()->id, 0);  // the mistyped id keeps its default
    // Only the bare 3 is dropped. The entry whose text is a number still counts, which leaves two
    // of three.
    EXPECT_EQ(localization.CurrentLocale()->entries.size(), 2u);
    EXPECT_TRUE(localization.Database().keys.empty());
    EXPECT_TRUE(log.Has(LogLevel::Warning, "member \"id\" is not a 32-bit whole number"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "member \"keys\" is not an array"));
}

TEST_F(LocalizationTest, ATableThatIsNotJsonIsLoggedAndLeftEmpty) {
    // Cut off in the middle, the text cannot be parsed at all, so nothing is kept, unlike the
    // damaged but valid table above.
    assets.Write("data/LocalizationDatabase.json", "{\"locales\": [");
    EXPECT_TRUE(Localization::Instance().Database().locales.empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, "is not valid JSON"));
}

}  // namespace
