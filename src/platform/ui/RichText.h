// RichText: the colour-tag subset of label text, "<color=#RRGGBB>gems</color>" (also #RRGGBBAA).
// Tags nest; an unknown or broken tag stays as plain text; an unclosed colour runs to the end.
#pragma once

#include "platform/tween/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};

class RichText {
  public:
    static std::vector<TextRun> Parse(std::string_view text, const Color& baseColor);
    // The text as shown, without tags.
    static std::string Strip(std::string_view text);
};

}  // namespace Platform
