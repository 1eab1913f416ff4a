// SaveDataJson: shortest float text and ISO 8601 date-times.
#include "persist/SaveDataJson.h"

#include <date/date.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Quarvel::SaveData {

// Converts floats and date-times between their in-memory values and the text-like forms the save
// file holds. Date-times go out through DateTimeText and come back through ParseDateTime.
nlohmann::ordered_json SaveDataJson::Float(float value) {
    char text[64];
    // One byte stays free for the terminator strtod needs. For 0.7f the text is "0.7", and its
    // double prints as 0.7 again.
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, value);
    if (error != std::errc()) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(text, nullptr);
}

std::string SaveDataJson::DateTimeText(SaveDataValue::DateTime value) {
    return date::format("%FT%TZ", value);
}

std::optional<SaveDataValue::DateTime> SaveDataJson::ParseDateTime(const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    int used = 0;
    // %n stores how many characters were consumed and is not counted in the result, so a full
    // match gives 7.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u.%3u%n", &year, &month, &day, &hour, &minute,
                    &second, &millis, &used) != 7) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(text).substr(static_cast<std::size_t>(used));
    if (!(rest.empty() || rest == "Z")) return std::nullopt;
    date::year_month_day ymd{date::year(year), date::month(month), date::day(day)};
    // ok() refuses days the calendar lacks, such as February 30.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return SaveDataValue::DateTime(date::sys_days(ymd)) + std::chrono::hours(hour) +
           std::chrono::minutes(minute) + std::chrono::seconds(second) + std::chrono::milliseconds(millis);
}

}  // namespace Quarvel::SaveData
