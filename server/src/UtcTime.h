// UtcTime: the server's date-time texts, ISO 8601 in UTC ("2026-12-23T10:00:00Z").
#pragma once

#include <cstdint>
#include <string>

namespace Server {

class UtcTime {
  public:
    static std::string Format(std::int64_t unixMillis);
};

}  // namespace Server
