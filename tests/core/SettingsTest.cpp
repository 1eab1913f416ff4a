/*
 * Checks that typed reads convert between number kinds but not between text and other types, and
 * that flags parsed from a command line are written into the same Settings object over the values
 * already there.
 */
#include "platform/core/CommandLine.h"
#include "platform/core/Settings.h"

#include <gtest/gtest.h>

TEST(Settings, TypedReadsFallBackOnMissingOrMistypedValues) {
    Platform::Settings settings;
    settings.Set("server", "wss://localhost:1");
    settings.Set("imagePort", 8080);
    settings.Set("dpi", 420.5);
    settings.Set("headless", "yes");

    EXPECT_EQ(settings.GetString("server"), "wss://localhost:1");
    EXPECT_EQ(settings.GetString("imagePort", "x"), "x");
    EXPECT_EQ(settings.GetInt("imagePort"), 8080);
    // The fraction is dropped, 420.5 to 420, whereas the text "yes" below is no bool and gives the
    // default false.
    EXPECT_EQ(settings.GetInt("dpi"), 420);
    EXPECT_DOUBLE_EQ(settings.GetFloat("imagePort"), 8080.0);
    EXPECT_FALSE(settings.GetBool("headless"));
    EXPECT_TRUE(settings.GetBool("missing", true));
}

TEST(CommandLine, GivenFlagsOverrideSettingsAndOthersStay) {
    Platform::Settings settings;
    settings.Set("server", "wss://shipped:443");
    settings.Set("imagePort", 8080);
    const char* argv[] = {"vorlo", "--ca-file", "/tmp/ca.pem", "--headless", "--dpi", "420", "--image-port", "9000"};
    EXPECT_FALSE(Platform::CommandLine::Parse(8, argv, settings).has_value());
    EXPECT_EQ(settings.GetString("server"), "wss://shipped:443");
    EXPECT_EQ(settings.GetString("caFile"), "/tmp/ca.pem");
    EXPECT_TRUE(settings.GetBool("headless"));
    EXPECT_EQ(settings.GetInt("dpi"), 420);
    EXPECT_EQ(settings.GetInt("imagePort"), 9000);

    const char* bad[] = {"vorlo", "--no-such-flag"};
    // Parse gives no value on success and a non-zero one for an unknown flag; value_or(0) makes a
    // missing value fail here too.
    EXPECT_NE(Platform::CommandLine::Parse(2, bad, settings).value_or(0), 0);
}
