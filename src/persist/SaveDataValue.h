// SaveDataValue: one entry of a saved record's generic key/value list; every typed field at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Quarvel::SaveData {

struct SaveDataValue {
    // UTC, to the millisecond; the zero value is the Unix epoch.
    using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

    std::string key;
    std::string s;
    bool b = false;
    std::uint64_t n = 0;
    float f = 0;
    DateTime dt{};
};

}  // namespace Quarvel::SaveData
