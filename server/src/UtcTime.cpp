// UtcTime: formatting on std::chrono's civil calendar, independent of the process's time zone.
#include "UtcTime.h"

#include <fmt/format.h>

#include <chrono>

namespace Server {

std::string UtcTime::Format(std::int64_t unixMillis) {
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds(unixMillis)};
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(instant - day)};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count());
}

}  // namespace Server
