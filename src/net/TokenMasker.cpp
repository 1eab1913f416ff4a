// TokenMasker: a small JSON scanner, not a parser, so that deep or broken frames cost no more than a
// pass over the text and keep their formatting in the log; only member names are decoded.
#include "net/TokenMasker.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace Quarvel::API {
namespace {

constexpr const char* Masked = "\"********\"";
// What every secret member's name holds (see IsSecret), in lower case.
constexpr std::string_view Names[] = {"email", "token", "password", "secret", "signature"};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The index after the string literal that opens at `start` (a quote), or the end of the text.
std::size_t StringEnd(const std::string& text, std::size_t start) {
    std::size_t i = start + 1;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    return i < text.size() ? i + 1 : text.size();
}

// The content of the string literal that opens at `start`, its escapes undone (code points beyond
// ASCII become '?': no secret's name needs them).
std::string Decoded(const std::string& text, std::size_t start, std::size_t end) {
    std::string decoded;
    const std::size_t stop = end > start + 1 && end <= text.size() && text[end - 1] == '"' ? end - 1 : end;
    for (std::size_t i = start + 1; i < stop;) {
        if (text[i] != '\\' || i + 1 >= stop) {
            decoded.push_back(text[i++]);
            continue;
        }
        const char escaped = text[i + 1];
        if (escaped == 'u' && i + 5 < stop) {
            int code = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const int digit = HexDigit(text[k]);
                code = digit < 0 || code < 0 ? -1 : code * 16 + digit;
            }
            decoded.push_back(code >= 0 && code < 0x80 ? static_cast<char>(code) : '?');
            i += 6;
        } else {
            decoded.push_back(escaped);
            i += 2;
        }
    }
    return decoded;
}

bool ContainsFolded(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

std::size_t SkipSpace(const std::string& text, std::size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// The index after the JSON value that starts at `i`.
std::size_t SkipValue(const std::string& text, std::size_t i) {
    if (i >= text.size()) return i;
    if (text[i] == '"') return StringEnd(text, i);
    if (text[i] == '{' || text[i] == '[') {
        int depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = StringEnd(text, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return i + 1;
            ++i;
        }
        return i;
    }
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
           !std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

}  // namespace

bool TokenMasker::IsSecret(std::string_view member) {
    if (member.size() == 5 && ContainsFolded(member, "email")) return true;
    for (std::string_view part : {"token", "password", "secret", "signature"})
        if (ContainsFolded(member, part)) return true;
    return false;
}

std::string TokenMasker::Mask(const std::string& text) {
    // Fast path: a secret member needs its name in the text, plain or escaped.
    if (text.find("\\u") == std::string::npos &&
        !std::any_of(std::begin(Names), std::end(Names),
                     [&](std::string_view name) { return ContainsFolded(text, name); }))
        return text;
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            ++i;
            continue;
        }
        const std::size_t end = StringEnd(text, i);
        const std::size_t colon = SkipSpace(text, end);
        if (colon >= text.size() || text[colon] != ':' || !IsSecret(Decoded(text, i, end))) {
            i = end;
            continue;
        }
        const std::size_t valueStart = SkipSpace(text, colon + 1);
        const std::size_t valueEnd = SkipValue(text, valueStart);
        out.append(text, copied, valueStart - copied);
        out += Masked;
        copied = valueEnd;
        i = valueEnd;
    }
    if (copied == 0) return text;
    out.append(text, copied, std::string::npos);
    return out;
}

}  // namespace Quarvel::API
