// ServerTime: the zone and the fraction are taken off by hand, the date and time read by the date
// library, so a calendar date that does not exist is refused by the same code that reads it.
#include "social/ServerTime.h"

#include <date/date.h>

#include <array>
#include <sstream>
#include <string>

namespace ServerTime {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (!IsDigit(c)) return false;
    }
    return !text.empty();
}

int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// "+hh:mm", "+hhmm" or "+hh" (or '-'), as minutes east of UTC.
std::optional<int> Offset(std::string_view zone) {
    if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
    const int sign = zone[0] == '-' ? -1 : 1;
    zone.remove_prefix(1);
    std::string_view hours = zone.substr(0, 2);
    std::string_view minutes = zone.substr(2);
    if (!minutes.empty() && minutes[0] == ':') minutes.remove_prefix(1);
    if (!AllDigits(hours) || (!minutes.empty() && (minutes.size() != 2 || !AllDigits(minutes))))
        return std::nullopt;
    const int h = Number(hours);
    const int m = minutes.empty() ? 0 : Number(minutes);
    if (h > 23 || m > 59) return std::nullopt;
    return sign * (h * 60 + m);
}

template <typename Value>
bool ReadWhole(const std::string& text, const char* format, Value& value) {
    std::istringstream in(text);
    in >> date::parse(format, value);
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

}  // namespace

std::optional<Instant> Parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() < 8 || text.size() > 64) return std::nullopt;

    // The date ends at the first 'T', 't' or space after its eight digits at least.
    const std::size_t split = text.find_first_of("Tt ", 8);
    const std::string_view day = text.substr(0, split);
    if (split == std::string_view::npos) {
        date::sys_days value;
        for (const char* format : {"%Y-%m-%d", "%Y%m%d"}) {
            if (ReadWhole(std::string(day), format, value)) return Instant(value);
        }
        return std::nullopt;
    }

    std::string_view clock = text.substr(split + 1);
    int offsetMinutes = 0;
    if (!clock.empty() && (clock.back() == 'Z' || clock.back() == 'z')) {
        clock.remove_suffix(1);
    } else if (const std::size_t sign = clock.find_first_of("+-"); sign != std::string_view::npos) {
        const auto offset = Offset(clock.substr(sign));
        if (!offset) return std::nullopt;
        offsetMinutes = *offset;
        clock = clock.substr(0, sign);
    }

    // Fractional seconds: the date library reads at most the digits of its precision, so the rest
    // (a server may send microseconds or more) is cut off here; the instant is kept to the millisecond.
    std::string whole(clock);
    if (const std::size_t point = whole.find_first_of(".,"); point != std::string::npos) {
        const std::string digits = whole.substr(point + 1);
        if (!AllDigits(digits)) return std::nullopt;
        whole = whole.substr(0, point) + "." + digits.substr(0, 3);
    }

    const std::string dateTime = std::string(day) + "T" + whole;
    Instant value;
    static constexpr std::array formats{"%Y-%m-%dT%H:%M:%S", "%Y-%m-%dT%H:%M", "%Y%m%dT%H%M%S",
                                        "%Y%m%dT%H%M"};
    for (const char* format : formats) {
        if (ReadWhole(dateTime, format, value)) return value - std::chrono::minutes(offsetMinutes);
    }
    return std::nullopt;
}

}  // namespace ServerTime
