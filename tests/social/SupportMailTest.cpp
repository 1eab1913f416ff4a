// Tests of the support mail link: whatever a player's name holds, the link has one subject and one body,
// the body keeps its lines, and the details read back as they were written.
#include "platform/device/MailLink.h"
#include "platform/device/UrlOpener.h"
#include "social/SupportMail.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Takes support links apart as a mail program would and compares the parts with the details that
// went in. Split cuts the query at each '&' and the body at its line breaks, and Decode undoes the
// percent escapes. The query must be split before it is decoded, since an escaped '&' from a name
// would otherwise look like a separator. The last test checks UrlOpener's rule on addresses, which
// the support links must meet too.
std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must lie inside the text: for "%20" alone, 0 + 2 < 3 holds. A '%' too
        // close to the end is copied as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// std::getline gives nothing after a final separator, so "a\n\n" yields "a" and one empty part,
// not two.
std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, at);) parts.push_back(part);
    return parts;
}

}  // namespace

TEST(SupportMail, ANameCannotAddHeadersParametersOrLines) {
    // The second text is the name as the body should show it. Carriage return and line feed each
    // become a space, hence the two spaces after Eve.
    const std::pair<const char*, const char*> names[] = {
        {"Ada", "Ada"},
        {"Eve\r\nBcc: all@vorlo.example", "Eve  Bcc: all@vorlo.example"},
        {"Tom & Jerry&cc=x@y", "Tom & Jerry&cc=x@y"},
        {"50% off?#top", "50% off?#top"},
        {"Zo\xC3\xAB \xE2\x9C\xA8", "Zo\xC3\xAB \xE2\x9C\xA8"},
    };
    for (const auto& [name, shown] : names) {
        SCOPED_TRACE(name);
        SupportMail::Details details{name, 7, "1.0.0", "Linux 6.1", "Desktop", 1080, 2340, 6.07, "abc123"};
        const std::string link = SupportMail::Link("support@vorlo.example", details);

        // rfind with position 0 can match only at the start, so this is a prefix test.
        ASSERT_EQ(link.rfind("mailto:support@vorlo.example?", 0), 0u) << link;
        EXPECT_TRUE(Platform::UrlOpener::Acceptable(link)) << "no white space or control characters";
        const auto query = Split(link.substr(link.find('?') + 1), '&');
        ASSERT_EQ(query.size(), 2u) << link;
        EXPECT_EQ(query[0], "subject=Vorlo%20Trivia");
        ASSERT_EQ(query[1].rfind("body=", 0), 0u);
        const auto lines = Split(Decode(query[1].substr(5)), '\n');
        ASSERT_EQ(lines.size(), 9u) << "six details, a blank line, the request and a blank line";
        EXPECT_EQ(lines[0], std::string("Player: ") + shown + " (7)");
        EXPECT_EQ(lines[1], "Game Version: 1.0.0");
        EXPECT_EQ(lines[2], "OS Version: Linux 6.1");
        EXPECT_EQ(lines[3], "Device: Desktop");
        EXPECT_EQ(lines[4], "Screen: w1080, h2340 (6.07)");
        EXPECT_EQ(lines[5], "Game Build: abc123");
        EXPECT_EQ(lines[6], "");
        EXPECT_EQ(lines[7].rfind("Please leave the above debug information intact", 0), 0u);
        EXPECT_EQ(lines[8], "");
    }
}

TEST(UrlOpener, HandsOnWebPagesAndMailLinksOnly) {
    const std::pair<const char*, bool> urls[] = {
        {"https://vorlo.example/terms-of-service/", true},
        {"http://localhost:8080/", true},
        {"mailto:support@vorlo.example?subject=Hi", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://vorlo.example/a b", false},
        {"https://vorlo.example/\r\nx", false},
        {"", false},
    };
    for (const auto& [url, acceptable] : urls)
        EXPECT_EQ(Platform::UrlOpener::Acceptable(url), acceptable) << url;
}
