// SocialText: UTF-8, length and control-character checks for text players send each other.
#include "SocialText.h"

#include <cstdint>

namespace Server {

// Decodes the text one code point at a time: the lead byte gives the length, each continuation
// byte adds six bits, and the finished point is then checked. A bad point ends the scan at once,
// while Empty and TooLong are judged after the whole text, so Invalid comes before Empty and Empty
// before TooLong.
SocialText::Verdict SocialText::Check(std::string_view text, std::size_t maxChars, bool allowLineBreaks) {
    std::size_t chars = 0;
    bool visible = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t point = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            point = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            point = lead & 0x1Fu;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            point = lead & 0x0Fu;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            point = lead & 0x07u;
            length = 4;
        } else {
            return Verdict::Invalid;
        }
        // A sequence cut off by the end of the text is refused here, before the loop would read
        // past the view.
        if (i + length > text.size()) return Verdict::Invalid;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return Verdict::Invalid;
            // The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and points past the Unicode range are not UTF-8.
        static constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must
        // reach.
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return Verdict::Invalid;
        const bool lineBreak = point == '\n' || point == '\r' || point == '\t';
        if ((point < 0x20 || (point >= 0x7F && point < 0xA0)) && !(allowLineBreaks && lineBreak))
            return Verdict::Invalid;
        if (point != ' ' && !lineBreak) visible = true;
        ++chars;
        i += length;
    }
    if (!visible) return Verdict::Empty;
    return chars > maxChars ? Verdict::TooLong : Verdict::Ok;
}

}  // namespace Server
