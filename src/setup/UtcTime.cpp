// UtcTime: reading the server's date-times.
#include "setup/UtcTime.h"

#include "platform/core/Time.h"

#include <date/date.h>

#include <sstream>

// Turns date-time text into instants by trying the "Z" form, then the offset form; 12:00:00+02:00
// comes out as 10:00:00 UTC.
std::optional<UtcTime::Instant> UtcTime::Parse(const std::string& text) {
    for (const char* format : {"%FT%TZ", "%FT%T%Ez"}) {
        std::istringstream in(text);
        std::chrono::sys_seconds value;
        in >> date::parse(format, value);
        // Only whitespace may follow the match.
        if (!in.fail() && (in >> std::ws).eof()) return value;
    }
    return std::nullopt;
}

UtcTime::Instant UtcTime::Now() {
    return Instant{std::chrono::milliseconds(Platform::Time::Instance().UnixMillis())};
}
