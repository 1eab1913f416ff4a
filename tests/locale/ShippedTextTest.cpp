// Tests of the shipped text table: locale 0 and a second locale, each with a text for every key,
// including the keys code looks up directly.
#include "locale/Localization.h"

#include <gtest/gtest.h>

namespace {

using Quarvel::Language::Localization;

TEST(ShippedText, BothLocalesTranslateEveryKey) {
    auto& localization = Localization::Instance();
    const auto& database = localization.Database();
    ASSERT_GE(database.locales.size(), 2u);
    EXPECT_EQ(database.locales[0].id, 0);
    for (const char* key : {"badwords", "chatslowdown", "createHandleProfanity", "version"})
        EXPECT_NE(localization.GetKey(key), nullptr) << key;
    for (const auto& locale : database.locales) {
        for (const auto& key : database.keys) {
            EXPECT_TRUE(locale.ValueExists(key)) << locale.name << " lacks " << key.key;
            EXPECT_FALSE(locale.GetText(&key).empty()) << locale.name << " " << key.key;
        }
    }
    localization.LoadLocale(1);
    EXPECT_NE(localization.GetText("chatslowdown"), database.locales[0].GetText("chatslowdown"));
}

}  // namespace
