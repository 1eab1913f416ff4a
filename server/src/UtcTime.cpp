// UtcTime: formatting on std::chrono's civil calendar, independent of the process's time zone.
#include "UtcTime.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

namespace Server {

// Converts between Unix milliseconds and a 20-character UTC text with whole seconds. Format drops
// the milliseconds, so a round trip through Parse gives the start of the second: 1500 becomes
// 1970-01-01T00:00:01Z and comes back as 1000.
std::string UtcTime::Format(std::int64_t unixMillis) {
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds(unixMillis)};
    // Floor rounds towards the past even before 1970: -1 falls on 1969-12-31 at 23:59:59, where
    // truncation would give day 0 and a negative time.
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(instant - day)};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count());
}

std::optional<std::int64_t> UtcTime::Parse(std::string_view text) {
    using namespace std::chrono;
    if (text.size() != 20) return std::nullopt;
    const std::string copy(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
    // The count of six does not cover the final Z; consumed is set only once that Z has matched.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
        consumed != 20)
        return std::nullopt;
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // The signs are checked because %2d also accepts "-1"; date.ok() refuses days such as 30
    // February.
    if (!date.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return std::nullopt;
    const auto instant = sys_days(date) + hours(h) + minutes(mi) + seconds(s);
    return duration_cast<milliseconds>(instant.time_since_epoch()).count();
}

}  // namespace Server
