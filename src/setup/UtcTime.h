// UtcTime: the server's date-time texts ("2026-12-23T10:00:00Z") as instants on the Unix clock.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class UtcTime {
  public:
    using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

    // Whole seconds with "Z" or an offset; nothing for any other text.
    static std::optional<Instant> Parse(const std::string& text);
    // The current time of the platform's clock.
    static Instant Now();
};
