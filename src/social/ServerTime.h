// ServerTime: the date-time texts of the server's replies ("lastTicket", "plusExpiry") as UTC instants.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace ServerTime {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

// Reads the ISO 8601 forms a server writes: "2026-12-23T10:00:00Z", with or without fractional seconds
// (any number of digits, '.' or ','; kept to the millisecond), with an offset ("+01:00", "+0100", "+01")
// or none (a text without a zone is UTC), with 'T', 't' or a space between date and time, minutes
// without seconds, the basic form ("20261223T100000Z") and a date alone (its midnight). Nothing for
// any other text, an impossible calendar date or time included.
std::optional<Instant> Parse(std::string_view text);

}  // namespace ServerTime
