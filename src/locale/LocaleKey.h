// LocaleKey: one text key of the localisation table, its number and its name.
#pragma once

#include <cstdint>
#include <string>

namespace Quarvel::Language {

struct LocaleKey {
    std::int32_t id = 0;
    std::string key;  // compared exactly and case-sensitively
};

}  // namespace Quarvel::Language
