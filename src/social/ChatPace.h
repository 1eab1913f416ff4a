// ChatPace: the sending rules one chat screen applies before a line goes out: nothing blank, no
// blocked word, at most 200 characters, and a few lines per period. The period's clock runs only
// while its screen is shown, so it is ticked by that screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ChatPace {
  public:
    enum class Verdict { Accepted, Empty, Slowdown, BadWords, TooLong };
    static constexpr std::size_t MaxCharacters = 200;

    // Checks a line and, when it may go out, counts it. Refused lines use up nothing.
    Verdict Offer(std::string_view text);
    // Time the screen was shown; a full period starts the count over.
    void Tick(double seconds);
    // The localisation key of a refusal's text, empty when there is none to show.
    static std::string_view ErrorKey(Verdict verdict);
    // Characters (code points) of UTF-8 text.
    static std::size_t Characters(std::string_view utf8);
    // The line as it may go out: bytes that are not UTF-8 (stray, cut short, overlong, surrogates,
    // past the Unicode range) and control characters (C0, DEL, C1) are dropped; everything else,
    // right-to-left marks included, stays. The server refuses a line with either.
    static std::string Clean(std::string_view text);

    float timer = 0;
    std::int32_t messagesSent = 0;
    std::int32_t messageCap = 5;  // the highest count at which one more line is still accepted
    std::int32_t messageDuration = 30;
};
