// MailLink: a "mailto:" link with a subject and a body. The subject and body are percent-encoded
// whole, so nothing in them (a player's name, say) can end the body, add a header or a recipient.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

struct MailLink {
    // Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
    static std::string PercentEncode(std::string_view text);
    // A value for one line of a body: control characters (line breaks included) become spaces.
    static std::string OneLine(std::string_view text);
    // "mailto:" + address + "?subject=" + encoded subject + "&body=" + encoded body ("\n" is %0A).
    static std::string Build(std::string_view address, std::string_view subject, std::string_view body);
};

}  // namespace Platform
