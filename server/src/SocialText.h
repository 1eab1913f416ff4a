// SocialText: what the server accepts as a chat line or a report's details — valid UTF-8 of a
// bounded length in characters, without control characters (a report may hold line breaks).
#pragma once

#include <cstddef>
#include <string_view>

namespace Server {

class SocialText {
  public:
    enum class Verdict { Ok, Empty, TooLong, Invalid };

    // Empty: nothing but white space. TooLong: more than maxChars characters (code points).
    // Invalid: broken UTF-8 or a control character (line breaks and tabs too unless allowed).
    static Verdict Check(std::string_view text, std::size_t maxChars, bool allowLineBreaks = false);
};

}  // namespace Server
