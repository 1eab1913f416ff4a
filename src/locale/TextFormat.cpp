// TextFormat: escapes, placeholders and filling them.
#include "locale/TextFormat.h"

#include "platform/core/Log.h"

#include <cctype>

namespace Quarvel::Language {
namespace {

// Prepares and fills label texts in separate stateless steps. Unescape turns backslash sequences
// into characters, written as UTF-8 where they come from a numeric code; HasPlaceholder tells
// whether a text can serve as a format; Format copies a format while putting in the arguments.
// Unescape and Format each make one pass from left to right and do not scan their own output
// again.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        // Three bytes reach U+FFFF, the most that four hex digits can give: U+20AC becomes E2 82
        // AC.
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly `count` hex digits at text[at]; -1 when they are not there.
long ReadHex(std::string_view text, std::size_t at, int count) {
    // Refuses a sequence cut off by the end of the text, which also keeps the loop below within
    // bounds.
    if (at + count > text.size()) return -1;
    long value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = HexDigit(text[at + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::string TextFormat::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);  // a lone backslash at the end stays as it is
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'v':
                out.push_back('\v');
                break;
            case 'a':
                out.push_back('\a');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'e':
                out.push_back('\x1B');
                break;
            case 'x':
            case 'u': {
                const int digits = c == 'x' ? 2 : 4;
                // i stands on the x or u here, so the digits begin one further on.
                const long code = ReadHex(text, i + 1, digits);
                if (code < 0) {
                    // Without the full set of digits only the letter is kept and i stays put, so
                    // \xZZ comes out as xZZ.
                    out.push_back(c);
                } else {
                    AppendUtf8(out, static_cast<char32_t>(code));
                    i += digits;
                }
                break;
            }
            case 'c':
                if (i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
                    // Control characters are the upper-case letter minus '@' (64): \cJ and \cj
                    // both give 74 - 64 = 10, a line feed.
                    out.push_back(
                        static_cast<char>(std::toupper(static_cast<unsigned char>(text[++i])) - '@'));
                } else {
                    out.push_back(c);
                }
                break;
            default:
                if (c >= '0' && c <= '7') {
                    int code = c - '0';
                    // Takes at most two more octal digits, so \101 gives (1 * 8 + 0) * 8 + 1 = 65,
                    // an A, and a fourth digit is plain text.
                    for (int n = 0; n < 2 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
                         ++n)
                        code = code * 8 + (text[++i] - '0');
                    // Three octal digits can reach 511; the mask keeps the low eight bits, so \777
                    // gives 255.
                    AppendUtf8(out, static_cast<char32_t>(code & 0xFF));
                } else {
                    out.push_back(c);  // \\ gives \, \{ gives {, and so on
                }
        }
    }
    return out;
}

bool TextFormat::HasPlaceholder(std::string_view text) {
    // Tries each opening brace in turn, so "{a {0}" is still found to hold a placeholder.
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        std::size_t at = open + 1;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        // The first test demands at least one digit, so "{}" does not count; neither does "{0,5}",
        // as a comma follows the digits.
        if (at > open + 1 && at < text.size() && text[at] == '}') return true;
    }
    return false;
}

std::string TextFormat::Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    bool complained = false;
    // Warns at most once for each Format call, however many faults the format holds.
    auto bad = [&](std::string_view what) {
        if (complained) return;
        complained = true;
        Platform::Log::Warning("Text format \"{}\": {}; kept as written", format, what);
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}')
                ++i;
            else
                bad("a closing brace without an opening one");
            out.push_back('}');
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        // Must come before the placeholder parsing, so that "{{0}}" gives the literal text {0}.
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        // The first closing brace ends the placeholder; with none left, valid below starts as
        // false.
        const std::size_t close = format.find('}', i);
        const std::string_view item =
            close == std::string_view::npos ? format.substr(i) : format.substr(i + 1, close - i - 1);
        // index[,alignment][:format]
        std::size_t pos = 0;
        std::size_t index = 0;
        // The index must follow the brace directly: "{ 0}" is malformed.
        bool valid = close != std::string_view::npos && pos < item.size() &&
                     std::isdigit(static_cast<unsigned char>(item[0]));
        while (valid && pos < item.size() && std::isdigit(static_cast<unsigned char>(item[pos])))
            index = index * 10 + static_cast<std::size_t>(item[pos++] - '0');
        long alignment = 0;
        if (valid && pos < item.size() && item[pos] == ',') {
            ++pos;
            const bool negative = pos < item.size() && item[pos] == '-';
            if (negative) ++pos;
            valid = pos < item.size() && std::isdigit(static_cast<unsigned char>(item[pos]));
            while (valid && pos < item.size() && std::isdigit(static_cast<unsigned char>(item[pos])))
                alignment = alignment * 10 + (item[pos++] - '0');
            if (negative) alignment = -alignment;
        }
        // After the index and alignment only a colon may follow. The arguments are already
        // strings, so what comes after the colon is accepted and has no effect.
        if (valid && pos < item.size() && item[pos] != ':') valid = false;
        if (!valid || index >= args.size()) {
            bad(valid ? "a placeholder beyond the values given" : "a malformed placeholder");
            // Puts out just the brace and leaves i where it is, so the following turns copy the
            // rest: "{5}" with one argument stays {5}. The closing brace then reaches the
            // stray-brace branch, where complained prevents a second warning.
            out.push_back('{');
            continue;
        }
        const std::string& value = args[index];
        // A positive alignment pads on the left and a negative one on the right: for "abc", {0,5}
        // adds two spaces before it and {0,-5} two after. A value wider than the alignment is not
        // cut.
        const auto width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        const std::size_t pad = width > value.size() ? width - value.size() : 0;
        if (alignment > 0) out.append(pad, ' ');
        out += value;
        if (alignment < 0) out.append(pad, ' ');
        // Moves to the closing brace, which the loop's increment then passes. The inserted value
        // is not scanned, so braces inside it stay as they are.
        i = close;
    }
    return out;
}

}  // namespace Quarvel::Language
