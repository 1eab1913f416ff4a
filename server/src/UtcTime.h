// UtcTime: the server's date-time texts, ISO 8601 in UTC ("2026-12-23T10:00:00Z").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Server {

class UtcTime {
  public:
    static std::string Format(std::int64_t unixMillis);
    // The Unix milliseconds of a text in exactly that form, or nothing (no such date, other form).
    static std::optional<std::int64_t> Parse(std::string_view text);
};

}  // namespace Server
