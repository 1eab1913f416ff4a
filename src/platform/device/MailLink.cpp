// MailLink: percent-encoding and the link.
#include "platform/device/MailLink.h"

namespace Platform {

// Turns free text into the parts of a mail link: OneLine flattens a single value for the body, and
// Build encodes the finished subject and body whole.
std::string MailLink::PercentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned matters: a negative char would make the shift below index outside the table. A
    // UTF-8 "é", bytes C3 A9, becomes "%C3%A9".
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::string MailLink::OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Replaced one for one, so "\r\n" gives two spaces; bytes from 0x80 up, parts of UTF-8
        // letters, stay.
        if (byte < 0x20 || byte == 0x7f) c = ' ';
    }
    return out;
}

std::string MailLink::Build(std::string_view address, std::string_view subject, std::string_view body) {
    return "mailto:" + std::string(address) + "?subject=" + PercentEncode(subject) +
           "&body=" + PercentEncode(body);
}

}  // namespace Platform
