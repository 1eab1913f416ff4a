// The server's date-time texts: every ISO 8601 form it may write reads as the right UTC instant, and
// anything else, an impossible date included, reads as nothing (the caller keeps its old value).
#include "social/ServerTime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::chrono;

ServerTime::Instant At(sys_days day, milliseconds time = {}) {
    return ServerTime::Instant(day) + time;
}

TEST(ServerTime, ReadsEveryFormAServerWrites) {
    const auto tenOClock = At(2026y / December / 23, 10h);
    const struct {
        const char* text;
        ServerTime::Instant expected;
    } cases[] = {
        {"2026-12-23T10:00:00Z", tenOClock},
        {"2026-12-23T10:00:00.123Z", tenOClock + 123ms},
        {"2026-12-23T10:00:00.5Z", tenOClock + 500ms},
        {"2026-12-23T10:00:00.1239999Z", tenOClock + 123ms},  // seven digits, kept to the millisecond
        {"2026-12-23T10:00:00,25Z", tenOClock + 250ms},
        {"2026-12-23T10:00:00", tenOClock},  // no zone: the server's texts are UTC
        {"2026-12-23T10:00:00.123", tenOClock + 123ms},
        {"2026-12-23 10:00:00", tenOClock},
        {"2026-12-23t10:00:00z", tenOClock},
        {"2026-12-23T10:00Z", tenOClock},
        {"2026-12-23T11:00:00+01:00", tenOClock},
        {"2026-12-23T11:30:00+0130", tenOClock},
        {"2026-12-23T12:00:00+02", tenOClock},
        {"2026-12-23T05:00:00.250-05:00", tenOClock + 250ms},
        {"2026-12-24T00:30:00+14:30", tenOClock},
        {"20261223T100000Z", tenOClock},
        {"20261223T1000Z", tenOClock},
        {" 2026-12-23T10:00:00Z ", tenOClock},
        {"2026-12-23", At(2026y / December / 23)},
        {"20261223", At(2026y / December / 23)},
        {"2028-02-29T23:59:59.999Z", At(2028y / February / 29, 23h + 59min + 59s + 999ms)},
        {"1970-01-01T00:00:00Z", At(1970y / January / 1)},
        {"2027-01-01T00:30:00+01:00", At(2026y / December / 31, 23h + 30min)},  // the offset crosses the year
    };
    for (const auto& c : cases) {
        const auto parsed = ServerTime::Parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(ServerTime, RefusesWhatIsNoDateTime) {
    for (const char* text : {"", "yesterday", "2026-02-30T10:00:00Z", "2027-02-29", "2026-13-01T00:00:00Z",
                             "2026-12-23T25:00:00Z", "2026-12-23T10:61:00Z", "2026-12-23T10:00:00+25:00",
                             "2026-12-23T10:00:00+01:7", "2026-12-23T10:00:00.Z", "2026-12-23T10:00:00.12a",
                             "2026-12-23T10:00:00ZZ", "2026-12-23T10:00:00 junk", "2026-12-23T",
                             "12/23/2026 10:00:00", "1766484000"}) {
        EXPECT_EQ(ServerTime::Parse(text), std::nullopt) << text;
    }
    EXPECT_EQ(ServerTime::Parse(std::string(10'000, '9')), std::nullopt) << "a long text";
}

}  // namespace
