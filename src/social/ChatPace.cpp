// ChatPace: the checks in the order a player meets them.
#include "social/ChatPace.h"

#include "util/QVUtil.h"

#include <algorithm>
#include <cstdint>

// Decides whether a typed line may go out, and cleans text from either direction. Offer returns at
// the first rule that fails and raises the count only at the end, while Tick sets that count back
// once per period. Clean is a separate step that Offer does not run, so callers clean first and
// offer the result.
ChatPace::Verdict ChatPace::Offer(std::string_view text) {
    // The server refuses a line of spaces alone, so it is not shown here either.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; })) return Verdict::Empty;
    // The count is compared before it is raised: with a cap of 5, counts 0 to 5 pass, so six lines
    // go out in a period and the seventh is refused.
    if (messagesSent > messageCap) return Verdict::Slowdown;
    if (Quarvel::QVUtil::HasBadWords(text)) return Verdict::BadWords;
    if (Characters(text) > MaxCharacters) return Verdict::TooLong;
    ++messagesSent;
    return Verdict::Accepted;
}

void ChatPace::Tick(double seconds) {
    timer += static_cast<float>(seconds);
    if (timer < static_cast<float>(messageDuration)) return;
    // Periods follow one another on the clock and do not start with a line, so lines sent just
    // before and just after this reset fall under separate counts.
    timer = 0;
    messagesSent = 0;
}

std::string_view ChatPace::ErrorKey(Verdict verdict) {
    switch (verdict) {
        case Verdict::Slowdown:
            return "chatslowdown";
        case Verdict::BadWords:
            return "badwords";
        case Verdict::TooLong:
            return "chatlength";
        case Verdict::Accepted:
        case Verdict::Empty:
            break;
    }
    return {};
}

std::size_t ChatPace::Characters(std::string_view utf8) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string ChatPace::Clean(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A continuation byte in the lead position matches none of the patterns and gets length 0,
        // which makes it a stray.
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        std::uint32_t point = length == 1   ? lead
                              : length == 2 ? lead & 0x1Fu
                              : length == 3 ? lead & 0x0Fu
                                            : lead & 0x07u;
        // The length test must come before the loop, which reads up to length - 1 bytes past i.
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            // Each following byte adds six bits: E2 82 AC gives 2, then 130, then 8364, which is
            // 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        // The least code point that needs each length; C0 80 decodes to 0, below 0x80, so it is
        // refused as overlong.
        static constexpr std::uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        whole =
            whole && point >= smallest[length] && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
        if (!whole) {
            ++i;  // a stray byte: drop it and read on from the next one
            continue;
        }
        // Tested on the code point, not the byte, because C1 controls arrive as two bytes, such as
        // C2 85. Line breaks and tabs go too, so the words around them join.
        const bool control = point < 0x20 || (point >= 0x7F && point < 0xA0);
        if (!control) clean.append(text.substr(i, length));
        i += length;
    }
    return clean;
}
