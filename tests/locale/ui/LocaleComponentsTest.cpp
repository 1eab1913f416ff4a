// Tests of the localised screen components as layouts use them: labels that follow locale changes
// with their values, the texts of unknown keys, copies made from templates, the finder, the
// language drop-down and the version line's colour markup.
#include "locale/Localization.h"
#include "support/LogCapture.h"
#include "locale/TempAssets.h"
#include "locale/ui/LanguageSelector.h"
#include "locale/ui/LocaleComponents.h"
#include "locale/ui/LocaleFinder.h"
#include "locale/ui/LocalizeText.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace Quarvel::Language;
using Platform::Label;
using Platform::LogLevel;
using Platform::Node;

// Layouts written as JSON are parsed into windows on a test canvas, a frame starts their
// components, and the tests then compare label texts before and after locale changes. Localization
// is the shared state: labels, the drop-down and the version line take their texts from it, and a
// change of locale reaches the labels that follow it. The three locales differ on purpose: the
// French score has no placeholder, the German one has, and key 9 has no text in any of them.
constexpr const char* kTable = R"({
  "locales": [
    {"id": 0, "name": "English", "entries": [
      {"key": 7, "text": "Score {0}"}, {"key": 1, "text": "Hello"}, {"key": 3, "text": "Version"},
      {"key": 2, "text": "First\\nSecond"}]},
    {"id": 1, "name": "Français", "entries": [
      {"key": 7, "text": "Points"}, {"key": 1, "text": "Bonjour"}, {"key": 3, "text": "Version"}]},
    {"id": 2, "name": "Deutsch", "entries": [{"key": 7, "text": "Punkte {0}"}, {"key": 1, "text": "Hallo"}]}
  ],
  "keys": [{"id": 7, "key": "score"}, {"id": 1, "key": "greeting"}, {"id": 3, "key": "version"},
           {"id": 2, "key": "twoLines"}, {"id": 9, "key": "untranslated"}]
})";

class LocaleComponentsTest : public ::testing::Test {
  protected:
    LocaleComponentsTest() {
        // The table must be on disk before anything uses Localization for the first time, and the
        // components must be registered before a layout that names them is parsed.
        assets.Write("data/LocalizationDatabase.json", kTable);
        RegisterLocaleComponents();
    }

    // Loads a window from its layout text onto the canvas and runs a frame, so its components start.
    Node& Show(const std::string& layout) {
        auto window = Platform::LayoutLoader::ParseWindow(nlohmann::json::parse(layout), "test.json");
        // A layout error fails the test but does not stop it, so every error of the window is
        // reported.
        for (const auto& error : window.errors) ADD_FAILURE() << error;
        // The root is moved into the canvas tree, so callers must use the returned node and not
        // the parsed window.
        Node& root = canvas.Root().AddChild(std::move(window.root));
        // No time passes in this frame; it is needed only to start the components, which is when
        // the labels get their texts.
        canvas.Update(0);
        return root;
    }
    // The path must lead to a node with a Label, as neither lookup is checked for null. The text
    // is returned with its markup.
    static std::string Text(const Node& window, const std::string& path) {
        return window.Find(path)->GetComponent<Label>()->Text();
    }

    // Members are destroyed in reverse order, so the canvas and its components go first, while the
    // log capture and the asset folder still exist.
    Testing::TempAssets assets;
    Testing::LogCapture log;
    Platform::Canvas canvas;
};

// In "Wrapped" the contents are the format: {0} takes the looked-up text and {1} the first value,
// so "[{0}] {1}" with "Hello" and "x" gives "[Hello] x". "Hidden" is inactive and keeps its own
// "-" at first.
constexpr const char* kLabels = R"({"window": "Labels", "root": {"components": [{"type": "LocaleFinder"}],
  "children": [
    {"name": "Greeting", "components": [{"type": "Label"}, {"type": "LocalizeText", "key": "greeting"}]},
    {"name": "Score", "components": [{"type": "Label"},
                                     {"type": "LocalizeText", "key": "score", "values": ["3"]}]},
    {"name": "Wrapped", "components": [{"type": "Label"}, {"type": "LocalizeText", "key": "greeting",
                                        "contents": "[{0}] {1}", "values": ["x"], "isNumber": true}]},
    {"name": "Lines", "components": [{"type": "Label"}, {"type": "LocalizeText", "key": "twoLines"}]},
    {"name": "Hidden", "active": false,
     "components": [{"type": "Label", "text": "-"}, {"type": "LocalizeText", "key": "greeting"}]}
  ]}})";

TEST_F(LocaleComponentsTest, ALocaleSwitchShowsEveryLabelAgainWithItsValuesAndFormat) {
    Node& window = Show(kLabels);
    EXPECT_EQ(Text(window, "Greeting"), "Hello");
    EXPECT_EQ(Text(window, "Score"), "Score 3");
    EXPECT_EQ(Text(window, "Wrapped"), "[Hello] x");
    // The raw string keeps both backslashes and JSON turns them into one, so the stored text holds
    // a backslash and an n. The label has to show them as a real line break.
    EXPECT_EQ(Text(window, "Lines"), "First\nSecond");
    EXPECT_EQ(Text(window, "Hidden"), "-");  // never started

    ASSERT_NE(LocaleFinder::Instance(), nullptr);
    const auto labels = LocaleFinder::Instance()->GetLabels();
    ASSERT_EQ(labels.size(), 5u);  // the inactive one too, now following locale changes
    // The fifth label knows its Label although its node never started, so finding it must have set
    // that link.
    EXPECT_EQ(labels[4]->TextElement(), window.Find("Hidden")->GetComponent<Label>());

    Localization::Instance().LoadLocale(1);
    EXPECT_EQ(Text(window, "Greeting"), "Bonjour");
    // The placeholder text became the label's format: the new text goes where the value was.
    EXPECT_EQ(Text(window, "Score"), "Score Points");
    // The format from the layout survives the change; only the text put in for {0} is new.
    EXPECT_EQ(Text(window, "Wrapped"), "[Bonjour] x");
    EXPECT_EQ(Text(window, "Hidden"), "Bonjour");

    Localization::Instance().LoadLocale(2);
    // The German text has a placeholder of its own, so it replaces the format kept from English
    // and the value 3 fills it.
    EXPECT_EQ(Text(window, "Score"), "Punkte 3");
    EXPECT_EQ(Text(window, "Greeting"), "Hallo");
}

TEST_F(LocaleComponentsTest, KeysWithoutTextShowTheInvalidKeyText) {
    // Three ways to have no text: a key that is not listed, a listed key without an entry, and no
    // key at all.
    Node& window = Show(R"({"window": "Keys", "root": {"children": [
      {"name": "Unknown", "components": [{"type": "Label"}, {"type": "LocalizeText", "key": "nope"}]},
      {"name": "Untranslated", "components": [{"type": "Label"}, {"type": "LocalizeText", "key": "untranslated"}]},
      {"name": "ById", "components": [{"type": "Label"}, {"type": "LocalizeText"}]}
    ]}})");
    EXPECT_EQ(Text(window, "Unknown"), "InvalidLocaleKey: ");
    EXPECT_EQ(Text(window, "Untranslated"), "InvalidLocaleKey: Quarvel.Language.LocaleKey");

    auto* byId = window.Find("ById")->GetComponent<LocalizeText>();
    // Shows the text of number 1 at once but gives the label no key, which matters at the next
    // locale change.
    byId->SetId(1);
    EXPECT_EQ(Text(window, "ById"), "Hello");
    // A locale change shows the label's key again, and it has none.
    Localization::Instance().LoadLocale(1);
    EXPECT_EQ(Text(window, "ById"), "InvalidLocaleKey: ");

    // With a key set, the text comes from the current locale, by now the French one.
    byId->SetKey("greeting");
    EXPECT_EQ(Text(window, "ById"), "Bonjour");
}

TEST_F(LocaleComponentsTest, RowsMadeFromATemplateFollowOnTheirOwnAndGoneRowsAreLeftAlone) {
    Node& window = Show(R"({"window": "Rows", "root": {"children": [
      {"name": "Row", "active": false,
       "components": [{"type": "Label"}, {"type": "LocalizeText", "key": "score"}]}]}})");
    // The template stays inactive, so it never starts; only its copies do.
    Node& templ = *window.Find("Row");
    Node& first = templ.Instantiate(window);
    Node& second = templ.Instantiate(window);
    // Starts both copies, so that they follow locale changes.
    canvas.Update(0);
    // Setting the values does not change the label by itself; SetText() has to follow.
    first.GetComponent<LocalizeText>()->values = {"1"};
    first.GetComponent<LocalizeText>()->SetText();
    second.GetComponent<LocalizeText>()->values = {"2"};
    second.GetComponent<LocalizeText>()->SetText();
    // A copy must write to its own label and not to the one of the template it was made from.
    EXPECT_EQ(first.GetComponent<LocalizeText>()->TextElement(), first.GetComponent<Label>());
    EXPECT_EQ(first.GetComponent<Label>()->Text(), "Score 1");
    EXPECT_EQ(second.GetComponent<Label>()->Text(), "Score 2");

    // The row has to be gone before the locale changes. If its component were still subscribed,
    // the event would reach a destroyed object.
    first.Destroy();
    Node::FlushDestroyed();
    Localization::Instance().LoadLocale(2);
    EXPECT_EQ(second.GetComponent<Label>()->Text(), "Punkte 2");
    // Nothing started the template and no finder collected it here, so its label is still empty
    // after the change.
    EXPECT_EQ(templ.GetComponent<Label>()->Text(), "");
}

TEST_F(LocaleComponentsTest, TheNewestFinderTakesOver) {
    Node& a = Show(R"({"window": "A", "root": {"components": [{"type": "LocaleFinder"}]}})");
    auto* first = a.GetComponent<LocaleFinder>();
    EXPECT_EQ(LocaleFinder::Instance(), first);
    Node& b = Show(R"({"window": "B", "root": {"components": [{"type": "LocaleFinder"}]}})");
    EXPECT_EQ(LocaleFinder::Instance(), b.GetComponent<LocaleFinder>());
    // The older finder is switched off, not destroyed; its window stays on the canvas, so the
    // pointer is still valid.
    EXPECT_FALSE(first->Enabled());
    b.Destroy();
    Node::FlushDestroyed();
    // The older finder does not take over again when the newer one goes.
    EXPECT_EQ(LocaleFinder::Instance(), nullptr);
}

// Not valid JSON until SelectorLayout replaces the word OPTIONS.
constexpr const char* kSelector = R"({"window": "Options", "root": {"children": [
  {"name": "Language", "size": [400, 100], "components": [
     {"type": "Image"}, {"type": "Dropdown", "caption": "Language/Caption", "list": "Language/List",
      "itemTemplate": "Language/List/Item" OPTIONS}, {"type": "LanguageSelector"}],
   "children": [
     {"name": "Caption", "components": [{"type": "Label"}]},
     {"name": "List", "children": [
        {"name": "Item", "components": [{"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Text", "components": [{"type": "Label"}]}]}]}]},
  {"name": "Greeting", "components": [{"type": "Label"}, {"type": "LocalizeText", "key": "greeting"}]}
]}})";

// The search is case-sensitive, so it passes over the window name "Options". The word follows a
// finished member, so any text put there must begin with a comma; an empty one leaves the
// drop-down without options of its own.
std::string SelectorLayout(const std::string& options) {
    std::string layout = kSelector;
    return layout.replace(layout.find("OPTIONS"), 7, options);
}

// Opening the list creates the items, named after the template plus a position counted from 0, so
// position 2 is "Item2", the third. The assertion ends only this helper, not the test that calls
// it.
void PickItem(Platform::Dropdown& dropdown, Node& window, int position) {
    dropdown.Show();
    Node* item = window.Find("Language/List/Item" + std::to_string(position));
    ASSERT_NE(item, nullptr);
    item->GetComponent<Platform::Button>()->onClick.Invoke();
}

TEST_F(LocaleComponentsTest, TheLanguageDropDownListsTheLocalesAndSwitchesToThePickedOne) {
    // Loaded before the window is shown, so the drop-down has to start on the current locale and
    // not on its first option.
    Localization::Instance().LoadLocale(1);
    Node& window = Show(SelectorLayout(""));
    auto& dropdown = *window.Find("Language")->GetComponent<Platform::Dropdown>();
    EXPECT_EQ(dropdown.options, (std::vector<std::string>{"English", "Français", "Deutsch"}));
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(Text(window, "Language/Caption"), "Français");

    PickItem(dropdown, window, 2);
    EXPECT_EQ(Localization::Instance().CurrentLocale()->id, 2);
    EXPECT_EQ(Text(window, "Greeting"), "Hallo");
    EXPECT_EQ(Text(window, "Language/Caption"), "Deutsch");
}

TEST_F(LocaleComponentsTest, PickingAPositionWithoutALocaleChangesNothing) {
    // The table has locales 0 to 2, so "Klingon" at position 3 has none behind it.
    Node& window = Show(SelectorLayout(R"(, "options": ["English", "Français", "Deutsch", "Klingon"])"));
    auto& dropdown = *window.Find("Language")->GetComponent<Platform::Dropdown>();
    EXPECT_EQ(dropdown.options.size(), 4u);  // the designer's options stay

    PickItem(dropdown, window, 3);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Failed to Load Locale 3 as it doesn't exist!"));
    EXPECT_EQ(Localization::Instance().CurrentLocale()->id, 0);
    EXPECT_EQ(Text(window, "Greeting"), "Hello");
    // The drop-down must go back to the locale in use, or it would show a language that was never
    // loaded.
    EXPECT_EQ(dropdown.Value(), 0);
    EXPECT_EQ(Text(window, "Language/Caption"), "English");
}

TEST_F(LocaleComponentsTest, TheVersionLineColoursTheServerStatusLime) {
    // Both settings must be in place before Show, because the version text is built when its
    // component starts.
    Platform::Settings::Instance().Set("appVersion", "2.3.1");
    Platform::Settings::Instance().Set("buildId", "9f3c2a1b");
    Node& window = Show(R"({"window": "Menu", "root": {"children": [
      {"name": "Version", "components": [{"type": "Label", "color": "#B9B6E8"}, {"type": "VersionText"}]}]}})");
    const Label& label = *window.Find("Version")->GetComponent<Label>();
    EXPECT_EQ(label.PlainText(), "Version 2.3.1 (Build 9f3c2a1b)\nServer Status: Connected!");

    const auto runs = Platform::RichText::Parse(label.Text(), label.color);
    // The closing tag ends the text, so there is no third, empty run after it.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Version 2.3.1 (Build 9f3c2a1b)\nServer Status: ");
    EXPECT_EQ(runs[0].color, label.color);
    EXPECT_EQ(runs[1].text, "Connected!");
    // The markup's #00FF00 becomes 0, 1, 0 on the scale from 0 to 1, with full alpha.
    EXPECT_EQ(runs[1].color, (Platform::Color{0, 1, 0, 1}));
}

TEST_F(LocaleComponentsTest, LayoutFieldsOfTheWrongTypeAreReportedByField) {
    // Parsed directly and not through Show, which would turn the expected errors into test
    // failures.
    const auto window = Platform::LayoutLoader::ParseWindow(nlohmann::json::parse(R"({"window": "Bad",
      "root": {"components": [{"type": "Label"}, {"type": "LocalizeText", "values": "3", "id": "seven"}]}})"),
                                                            "bad.json");
    // The first wrong field does not stop the parse, so both are reported.
    ASSERT_EQ(window.errors.size(), 2u);
    // Searches all errors, so the test does not depend on their order.
    const auto mentions = [&](const std::string& field) {
        return std::any_of(window.errors.begin(), window.errors.end(),
                           [&](const std::string& e) { return e.find(field) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("LocalizeText.values: expected a list of texts"));
    EXPECT_TRUE(mentions("LocalizeText.id: expected a whole number"));
}

}  // namespace
