// Tests of a localised label's text: escapes, placeholders, the label's own format and how that
// format survives locale changes.
#include "locale/LabelText.h"
#include "locale/Localization.h"
#include "support/LogCapture.h"
#include "locale/TempAssets.h"
#include "locale/TextFormat.h"

#include <gtest/gtest.h>

namespace {

using Quarvel::Language::LabelText;
using Quarvel::Language::Localization;
using Quarvel::Language::TextFormat;

// Escapes pass through two layers. JSON turns each double backslash into one, so key 3 is loaded
// with a backslash and an n, and only the label's unescaping makes that a line break. The second
// locale has no "level" or "path", and its "score" has no placeholder, which the locale change
// test depends on.
constexpr const char* kTable = R"({
  "locales": [
    {"id": 0, "name": "English", "entries": [
      {"key": 1, "text": "Score {0}"}, {"key": 2, "text": "Play"}, {"key": 3, "text": "Line one\\nLine two"},
      {"key": 4, "text": "Level {0} of {1}"}, {"key": 5, "text": "C:\\\\games\\ttab"}]},
    {"id": 1, "name": "Français", "entries": [
      {"key": 1, "text": "Points"}, {"key": 2, "text": "Jouer"}, {"key": 3, "text": "Ligne"}]}
  ],
  "keys": [{"id": 1, "key": "score"}, {"id": 2, "key": "play"}, {"id": 3, "key": "twolines"},
           {"id": 4, "key": "level"}, {"id": 5, "key": "path"}]
})";

class LabelTextTest : public ::testing::Test {
  protected:
    // A new fixture is made for each test, and the table is written before the test body first
    // looks up a text.
    void SetUp() override { assets.Write("data/LocalizationDatabase.json", kTable); }
    Testing::TempAssets assets;
};

// A locale text with a placeholder replaces a plain "{0}" format: "Score {0}" with the value 3
// shows "Score 3" and stays in contents. A text without one is put at {0} and the values move up
// by one, so "[{0}] {1}" with "x2" gives "[Play] x2". An unknown key shows the bare message
// without the key's name.
TEST_F(LabelTextTest, ComposesFromTheLocaleTextValuesAndFormat) {
    struct Case {
        const char* key;
        std::vector<std::string> values;
        const char* contents;
        const char* shown;
        const char* contentsAfter;
    };
    const Case cases[] = {
        {"play", {}, "{0}", "Play", "{0}"},               // plain text, unchanged
        {"score", {"3"}, "{0}", "Score 3", "Score {0}"},  // the text becomes the format
        {"level", {"4", "9"}, "{0}", "Level 4 of 9", "Level {0} of {1}"},
        {"play", {"x2"}, "[{0}] {1}", "[Play] x2", "[{0}] {1}"},  // the label's format wraps it
        {"twolines", {}, "{0}", "Line one\nLine two", "{0}"},     // \n is a line break
        {"path", {}, "{0}", "C:\\games\ttab", "{0}"},             // \\ and \t
        {"nokey", {}, "{0}", "InvalidLocaleKey: ", "{0}"},
    };
    for (const auto& c : cases) {
        // A new label for each case, since GetText may change contents.
        LabelText label;
        label.values = c.values;
        label.contents = c.contents;
        EXPECT_EQ(label.GetText(c.key), c.shown) << c.key;
        EXPECT_EQ(label.contents, c.contentsAfter) << c.key;
    }
}

// The first call leaves "Score {0}" as the label's format. "Points" has no placeholder, so it is
// filled into that format as the first value and gives "Score Points". Back in the first locale
// the text is a format again and takes the 3.
TEST_F(LabelTextTest, APlaceholderFormatStaysAfterALocaleChange) {
    auto& localization = Localization::Instance();
    LabelText label;
    label.key = "score";
    label.values = {"3"};
    std::string shown;
    localization.OnLocaleChange.Subscribe([&] { shown = label.Text(); });
    EXPECT_EQ(label.Text(), "Score 3");
    // The change event runs inside this call, so shown is already set on the next line.
    localization.LoadLocale(1);
    EXPECT_EQ(shown, "Score Points");  // the new text sits where the 3 was
    localization.LoadLocale(0);
    EXPECT_EQ(shown, "Score 3");
}

// Looking up by number does not fill in the label's key. Text goes by the key, which was never
// set, so it finds nothing.
TEST_F(LabelTextTest, ALabelSetByNumberLooksUpItsEmptyKeyOnTheNextChange) {
    LabelText label;
    label.id = 2;
    EXPECT_EQ(label.GetText(label.id), "Play");
    Localization::Instance().LoadLocale(1);
    EXPECT_EQ(label.Text(), "InvalidLocaleKey: ");
}

TEST(TextFormat, UnescapeTurnsEscapesIntoCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(a\nb)", "a\nb"},
        {R"(tab\there)", "tab\there"},
        {R"(back\\slash)", "back\\slash"},
        {R"(\{0\})", "{0}"},
        {R"(\x41\u00e9)", "A\xC3\xA9"},
        {R"(\101)", "A"},
        {R"(\cJ)", "\n"},
        {R"(end\)", "end\\"},
        {R"(\q)", "q"},
        {R"(\xZZ)", "xZZ"},
        {"plain", "plain"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(TextFormat::Unescape(text), expected) << text;
}

// A width pads with spaces, positive to the right edge and negative to the left: "Ann" in 5 gives
// two spaces before it, "42" in -4 two after it. Doubled braces stand for single ones.
TEST(TextFormat, FormatFillsPlaceholdersAndKeepsWhatItCannotFill) {
    Testing::LogCapture log;
    const std::vector<std::string> args = {"Ann", "42"};
    const std::pair<const char*, const char*> cases[] = {
        {"{0} has {1}", "Ann has 42"},
        {"{1}{1}{0}", "4242Ann"},
        {"[{0,5}] [{1,-4}]", "[  Ann] [42  ]"},
        {"{0:D3}", "Ann"},  // a format text does not apply to texts
        {"{{0}} {0}", "{0} Ann"},
        {"{2} left", "{2} left"},      // beyond the values: kept
        {"{x} and {0", "{x} and {0"},  // malformed: kept
        {"close } brace", "close } brace"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(TextFormat::Format(format, args), expected) << format;
    // This comes from the "{2} left" case, as only two values are given.
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "a placeholder beyond the values given"));
    EXPECT_TRUE(TextFormat::HasPlaceholder("Level {12}"));
    // Only digits between the braces make a placeholder; a letter or nothing does not.
    EXPECT_FALSE(TextFormat::HasPlaceholder("Level {a} {}"));
}

}  // namespace
