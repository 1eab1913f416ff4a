// LocaleEntry: one translated text of a locale, bound to a key by the key's number.
#pragma once

#include <cstdint>
#include <string>

namespace Quarvel::Language {

struct LocaleEntry {
    std::int32_t key = 0;  // the id of a LocaleKey
    std::string text;      // may hold escape sequences and numbered placeholders ({0}, {1}, …)
};

}  // namespace Quarvel::Language
