// TextFormat: the text rules of localised labels: escape sequences, placeholder detection and
// filling numbered placeholders ({0}, {1,-8}, {{ for a brace).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quarvel::Language {

class TextFormat {
  public:
    // Turns escapes into the characters they stand for: \n, \t, \r, \f, \v, \a, \b, \e, \\, octal
    // \0oo, \xhh, \uhhhh, \cX, and a backslash before any other character gives that character.
    static std::string Unescape(std::string_view text);

    // Whether the text holds a placeholder: a brace, one or more digits, a brace.
    static bool HasPlaceholder(std::string_view text);

    // Fills {index[,alignment][:format]} from args; "{{" and "}}" give single braces. A placeholder
    // beyond the arguments, or a stray brace, is kept as written and logged.
    static std::string Format(std::string_view format, const std::vector<std::string>& args);
};

}  // namespace Quarvel::Language
