#include "platform/core/Log.h"

#include <gtest/gtest.h>

using Platform::Log;
using Platform::LogLevel;

// Callers skip building a line when Enabled says nobody reads it, so it must follow every change of
// the console level and of the observers at once.
TEST(Log, EnabledFollowsTheConsoleLevelAndTheObservers) {
    Log::SetConsoleLevel(LogLevel::Error);
    EXPECT_FALSE(Log::Enabled(LogLevel::Info));
    EXPECT_FALSE(Log::Enabled(LogLevel::Warning));
    EXPECT_TRUE(Log::Enabled(LogLevel::Error));

    const int first = Log::AddObserver([](LogLevel, const std::string&) {});
    const int second = Log::AddObserver([](LogLevel, const std::string&) {});
    EXPECT_TRUE(Log::Enabled(LogLevel::Info));
    Log::RemoveObserver(first);
    EXPECT_TRUE(Log::Enabled(LogLevel::Info)) << "one observer is still listening";
    Log::RemoveObserver(second);
    EXPECT_FALSE(Log::Enabled(LogLevel::Info));

    Log::SetConsoleLevel(LogLevel::Warning);
    EXPECT_FALSE(Log::Enabled(LogLevel::Info));
    EXPECT_TRUE(Log::Enabled(LogLevel::Warning));
    Log::SetConsoleLevel(LogLevel::Info);
    EXPECT_TRUE(Log::Enabled(LogLevel::Info));
}
