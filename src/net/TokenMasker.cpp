// TokenMasker: a small JSON scanner, not a parser, so that deep or broken frames cost no more than a
// pass over the text and keep their formatting in the log.
#include "net/TokenMasker.h"

#include <cctype>

namespace Quarvel::API {
namespace {

constexpr const char* Masked = "\"********\"";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Scans the string literal that opens at `start` (a quote). Returns the index after its closing quote
// (or the end of the text) and whether its decoded content names a secret ("token", "password").
std::size_t ScanString(const std::string& text, std::size_t start, bool& isToken) {
    std::string decoded;
    bool tooLong = false;
    auto add = [&](int c) {
        if (c < 0 || c > 0x7f || decoded.size() >= 8)
            tooLong = true;
        else
            decoded.push_back(static_cast<char>(c));
    };
    std::size_t i = start + 1;
    while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
            add(static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            i = text.size();
            break;
        }
        const char escaped = text[i + 1];
        if (escaped == 'u' && i + 5 < text.size()) {
            int code = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const int digit = HexDigit(text[k]);
                code = digit < 0 || code < 0 ? -1 : code * 16 + digit;
            }
            add(code);
            i += 6;
        } else {
            add(escaped);
            i += 2;
        }
    }
    isToken = !tooLong && (decoded == "token" || decoded == "password");
    return i < text.size() ? i + 1 : text.size();
}

std::size_t SkipSpace(const std::string& text, std::size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

// The index after the JSON value that starts at `i`.
std::size_t SkipValue(const std::string& text, std::size_t i) {
    if (i >= text.size()) return i;
    bool ignored = false;
    if (text[i] == '"') return ScanString(text, i, ignored);
    if (text[i] == '{' || text[i] == '[') {
        int depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = ScanString(text, i, ignored);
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

std::string TokenMasker::Mask(const std::string& text) {
    // Fast path: a secret member needs its name in the text, plain or escaped.
    if (text.find("token") == std::string::npos && text.find("password") == std::string::npos &&
        text.find("\\u") == std::string::npos)
        return text;
    std::string out;
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            ++i;
            continue;
        }
        bool isToken = false;
        const std::size_t end = ScanString(text, i, isToken);
        const std::size_t colon = SkipSpace(text, end);
        if (!isToken || colon >= text.size() || text[colon] != ':') {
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
