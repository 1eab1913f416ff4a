// Tests of the theme: named colours in every colour field, text styles, pieces with the node's own
// members merged over them, unknown names reported like any layout problem, a missing or broken
// theme file, and the shipped theme's names and pieces.
#include "platform/ui/Button.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiScene.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Platform;
using nlohmann::json;

namespace {

// Loads small windows written as JSON against a theme and compares the resulting nodes, or the
// reported errors, with what the theme should give. Most tests parse the theme built by TestTheme
// and hand it to the loader through Load. One writes theme files to a temporary folder and loads a
// whole scene from there, and the last uses the shipped theme. These constants repeat hex values
// from TestTheme, and the last test compares shipped pieces with some of them too, so both themes
// must agree on those colours.
const Color primary = *Color::FromHex("#FFB23F");
const Color onPrimary = *Color::FromHex("#1B1440");
const Color secondary = *Color::FromHex("#5B57D9");
const Color shadow = *Color::FromHex("#0A08224D");
const Color white = *Color::FromHex("#FFFFFF");

// Builds a theme with one piece for each rule under test. Secondary is made from Button and
// changes two colours, so what it inherits can be checked. Field refers to its own children by
// name. Bare has no label and Heading is itself one. Loop and Ring contain themselves, directly
// and through a child; parsing accepts both, and the error appears when a window uses them.
std::shared_ptr<const Theme> TestTheme() {
    return Theme::Parse(json::parse(R"({
      "colors": {"primary": "#FFB23F", "onPrimary": "#1B1440", "secondary": "#5B57D9",
                 "text": "#FFFFFF", "shadow": "#0A08224D"},
      "styles": {"button": {"fontSize": 44, "bold": true, "color": "@onPrimary"},
                 "caption": {"fontSize": 30, "color": "@text"}},
      "pieces": {
        "Button": {"size": [600, 140],
                   "components": [{"type": "Image", "color": "@primary", "cornerRadius": 16},
                                  {"type": "Button", "targetGraphic": "."}],
                   "children": [{"name": "Text", "anchors": "stretch",
                                 "components": [{"type": "Label", "style": "button"}]}]},
        "Secondary": {"piece": "Button", "components": [{"type": "Image", "color": "@secondary"}],
                      "overrides": {"Text": {"components": [{"type": "Label", "color": "@text"}]}}},
        "Field": {"components": [{"type": "Image"},
                                 {"type": "TextInput", "textLabel": "Text", "placeholder": "Hint"}],
                  "children": [{"name": "Text", "components": [{"type": "Label"}]},
                               {"name": "Hint", "components": [{"type": "Label"}]}]},
        "Bare": {"components": [{"type": "Image"}]},
        "Heading": {"components": [{"type": "Label", "style": "caption"}]},
        "Loop": {"piece": "Loop"},
        "Ring": {"children": [{"name": "Inner", "piece": "Ring"}]}
      }})"),
                        "Theme.json");
}

// Wraps a root node in a window called W, which is why the error paths below start with "W/". The
// outer braces hold pairs that begin with a string, so nlohmann::json builds an object from them
// and not an array.
LoadedWindow Load(const json& root, const Theme& theme) {
    return LayoutLoader::ParseWindow(json{{"window", "W"}, {"root", root}}, "W.json", &theme);
}

// Puts one message on each line, for failure output and for searching all errors at once. An empty
// list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace

TEST(Theme, NamedColoursAndStylesResolveInEveryColourField) {
    const auto theme = TestTheme();
    // A clean theme is required first, so that any later error belongs to the window.
    ASSERT_TRUE(theme->Errors().empty()) << Joined(theme->Errors());
    const LoadedWindow w = Load(json::parse(R"({
      "components": [{"type": "Image", "color": "@primary"}],
      "children": [
        {"name": "Shade", "components": [
          {"type": "Image", "color": "#FFFFFF"}, {"type": "Outline", "color": "@shadow"},
          {"type": "Gradient", "gradient": {"colorKeys": [{"color": "@secondary", "time": 0}]}}]},
        {"name": "Caption", "components": [{"type": "Label", "style": "caption", "color": "@primary"}]},
        {"name": "Small", "components": [{"type": "Label", "style": "button", "fontSize": 20}]}
      ]})"),
                                *theme);
    ASSERT_TRUE(w.errors.empty()) << Joined(w.errors);
    EXPECT_EQ(w.root->GetComponent<Image>()->color, primary);
    Node* shade = w.root->Find("Shade");
    EXPECT_EQ(shade->GetComponent<Outline>()->color, shadow);
    EXPECT_EQ(shade->GetComponent<Gradient>()->gradient.colorKeys.at(0).color, secondary);

    // The style first, fields beside it win.
    const Label* caption = w.root->Find("Caption")->GetComponent<Label>();
    // The size 30 comes from the caption style, while the node's own @primary replaces the style's
    // @text.
    EXPECT_EQ(caption->fontSize, 30);
    EXPECT_EQ(caption->color, primary);
    const Label* small = w.root->Find("Small")->GetComponent<Label>();
    // Here the node's 20 replaces the style's 44, and the members it does not name, bold and
    // colour, stay as the style set them.
    EXPECT_EQ(small->fontSize, 20);
    EXPECT_TRUE(small->bold);
    EXPECT_EQ(small->color, onPrimary);
}

TEST(Theme, PieceNodesAreThePieceWithTheNodesOwnMembersMergedOver) {
    const auto theme = TestTheme();
    // Covers the ways a node can use a piece: with a name or without, with its own anchors, on top
    // of a piece made from another piece, nested below an ordinary node, and with the text
    // shorthands.
    const LoadedWindow w = Load(json::parse(R"({
      "children": [
        {"piece": "Button", "name": "Play", "anchors": "bottomStretch", "pivot": [0.5, 0], "position": [0, 48],
         "size": [-96, 140], "text": "Play"},
        {"piece": "Button", "position": [10, 20]},
        {"piece": "Button", "name": "Fill", "anchors": "stretch"},
        {"piece": "Button", "name": "Strip", "anchorMin": [0, 0], "anchorMax": [1, 0]},
        {"piece": "Secondary", "name": "Back", "offsetMin": [1, 2], "offsetMax": [3, 4],
         "components": [{"type": "Image", "cornerRadius": 8}, {"type": "OpacityGroup", "alpha": 0.5}],
         "children": [{"name": "Extra"}],
         "overrides": {"Text": {"components": [{"type": "Label", "fontSize": 36}]}}},
        {"name": "Box", "children": [{"piece": "Field", "name": "Name", "texts": {"Hint": "Your name"}}]},
        {"piece": "Heading", "text": "Rules"}
      ]})"),
                                *theme);
    ASSERT_TRUE(w.errors.empty()) << Joined(w.errors);

    Node* play = w.root->Find("Play");
    ASSERT_NE(play, nullptr);
    // bottomStretch stands for anchors from (0, 0) to (1, 0). The node gives its own size, so the
    // width of -96 is kept as written: on a stretched axis it is relative to the parent, 96
    // narrower than it.
    EXPECT_EQ(play->AnchorMin(), (Vec2{0, 0}));
    EXPECT_EQ(play->AnchorMax(), (Vec2{1, 0}));
    EXPECT_EQ(play->SizeDelta(), (Vec2{-96, 140}));
    EXPECT_EQ(play->AnchoredPosition(), (Vec2{0, 48}));
    EXPECT_EQ(play->GetComponent<Image>()->color, primary);
    // A reference inside the piece is relative to the piece: it lands on this copy.
    EXPECT_EQ(play->GetComponent<Button>()->targetGraphic.Get(), play->GetComponent<Image>());
    const Label* playText = play->Find("Text")->GetComponent<Label>();
    // The "text" member of a piece node goes to the piece's child called Text. Its size of 44
    // still comes from the button style named inside the piece.
    EXPECT_EQ(playText->text, "Play");
    EXPECT_EQ(playText->fontSize, 44);

    Node* unnamed = w.root->Find("Button");  // named after the piece; keeps the piece's size
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->SizeDelta(), (Vec2{600, 140}));
    EXPECT_EQ(unnamed->AnchoredPosition(), (Vec2{10, 20}));

    // Along an axis the node's anchors stretch, the piece's size gives way to filling them.
    EXPECT_EQ(w.root->Find("Fill")->SizeDelta(), (Vec2{0, 0}));
    // Strip's anchors span x from 0 to 1 but stay at 0 in y. The piece's width of 600 therefore
    // becomes 0, while its height of 140 is kept.
    EXPECT_EQ(w.root->Find("Strip")->SizeDelta(), (Vec2{0, 140}));

    Node* back = w.root->Find("Back");  // a piece made from a piece
    ASSERT_NE(back, nullptr);
    // Offsets written on the node win over the size that Secondary inherits from Button.
    EXPECT_EQ(back->OffsetMin(), (Vec2{1, 2}));
    EXPECT_EQ(back->OffsetMax(), (Vec2{3, 4}));
    const auto* image = back->GetComponent<Image>();
    // Three layers meet in this Image: Button sets @primary and radius 16, Secondary changes the
    // colour, and the node changes the radius to 8. Each layer replaces just the members it names.
    EXPECT_EQ(image->color, secondary);
    EXPECT_EQ(image->cornerRadius, 8);
    ASSERT_EQ(back->Components().size(), 3u);  // merged by type, new types appended
    // Image and Button come from the piece, so the node's new component takes index 2.
    EXPECT_NE(dynamic_cast<OpacityGroup*>(back->Components()[2].get()), nullptr);
    // The piece's children come first and the node's own follow, so adding children does not shift
    // the piece's.
    ASSERT_EQ(back->ChildCount(), 2u);
    EXPECT_EQ(back->Child(0).Name(), "Text");
    EXPECT_EQ(back->Child(1).Name(), "Extra");
    const Label* backText = back->Find("Text")->GetComponent<Label>();
    // The style's @onPrimary gives way to Secondary's @text, and its 44 to the node's 36. The
    // node's override of Text joins the one in Secondary and does not discard it, or the colour
    // would be lost.
    EXPECT_EQ(backText->color, white);
    EXPECT_EQ(backText->fontSize, 36);
    // The "." reference still finds the Image after the merges, so the button tints or reads the
    // same component the window changed.
    EXPECT_EQ(back->GetComponent<Button>()->targetGraphic.Get(), image);

    Node* name = w.root->Find("Box/Name");
    ASSERT_NE(name, nullptr);
    const auto* input = name->GetComponent<TextInput>();
    // Text and Hint are looked up inside this copy of Field, even though it sits below Box.
    EXPECT_EQ(input->textLabel.Get(), name->Find("Text")->GetComponent<Label>());
    EXPECT_EQ(input->placeholder.Get(), name->Find("Hint")->GetComponent<Label>());
    // "texts" takes child names as keys, so it can fill a label other than Text.
    EXPECT_EQ(name->Find("Hint")->GetComponent<Label>()->text, "Your name");
    EXPECT_EQ(w.root->Find("Heading")->GetComponent<Label>()->text, "Rules");  // a piece that is a label
}

TEST(Theme, UnknownNamesAreErrorsNamingFileWindowAndField) {
    struct Case {
        const char* node;
        // Part of the message that says where the problem is; the first case also includes the
        // file and the window.
        const char* where;
        const char* problem;
    };
    // The caption style sets a size and a colour. Image has a colour, so just fontSize is
    // reported. Loop and Ring have no name of their own and take the piece's. Loop is stopped at
    // the node itself, Ring one level down at Inner, where the piece comes up for the second time.
    const Case cases[] = {
        {R"({"name": "A", "components": [{"type": "Image", "color": "@nope"}]})",
         "W.json: window W: W/A Image.color", "unknown colour \"@nope\""},
        {R"({"name": "G", "components": [{"type": "Image"},
             {"type": "Gradient", "gradient": {"colorKeys": [{"color": "@nope", "time": 0}]}}]})",
         "W/G Gradient.gradient", "unknown colour \"@nope\""},
        {R"({"name": "L", "components": [{"type": "Label", "style": "huge"}]})", "W/L Label.style",
         "unknown style \"huge\""},
        {R"({"name": "I", "components": [{"type": "Image", "style": "caption"}]})", "W/I Image.style",
         "style \"caption\" sets \"fontSize\", which Image has not"},
        {R"({"name": "P", "piece": "Fancy"})", "W/P.piece", "unknown piece \"Fancy\""},
        {R"({"name": "T", "text": "Hi"})", "W/T", "\"text\" needs a \"piece\""},
        {R"({"name": "B", "piece": "Bare", "text": "Hi"})", "W/B.text",
         "piece \"Bare\" has no \"Text\" label"},
        {R"({"name": "B", "piece": "Button", "texts": {"Icon": "x"}})", "W/B.texts.Icon",
         "piece \"Button\" has no child \"Icon\""},
        {R"({"name": "B", "piece": "Button", "overrides": {"Text": 3}})", "W/B.overrides.Text",
         "expected a node's members"},
        {R"({"piece": "Loop"})", "W/Loop.piece", "piece \"Loop\" contains itself"},
        {R"({"piece": "Ring"})", "W/Ring/Inner.piece", "piece \"Ring\" contains itself"},
    };
    const auto theme = TestTheme();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // The explicit json::array keeps the single node in a list, which "children" needs.
        const LoadedWindow w = Load(json{{"children", json::array({json::parse(c.node)})}}, *theme);
        ASSERT_NE(w.root, nullptr);  // the rest of the window still loads
        // Exactly one error means that a bad name does not set off further reports. ASSERT stops
        // here when the list is empty, before its first entry is read.
        ASSERT_EQ(w.errors.size(), 1u) << Joined(w.errors);
        EXPECT_NE(w.errors[0].find(c.where), std::string::npos) << w.errors[0];
        EXPECT_NE(w.errors[0].find(c.problem), std::string::npos) << w.errors[0];
    }
}

TEST(Theme, AMissingOrBrokenThemeFileIsReportedAndTheSceneStillLoads) {
    struct Case {
        const char* theme;  // nullptr: no file
        // Fragments that must all occur somewhere in the scene's errors; their order is not
        // checked.
        std::vector<std::string> expected;
    };
    // Without a file the theme has no colours, so the window's @primary is reported as well. In
    // the last case @primary is defined and the window is fine, but the piece Odd is reported
    // although no window uses it.
    const Case cases[] = {
        {nullptr, {"Theme.json: cannot be read", "W/Box Image.color: unknown colour \"@primary\" (not in"}},
        {"{\"colors\": ", {"Theme.json: not valid JSON"}},
        {R"({"colors": {"primary": "#FFB23F", "dim": "#12"}, "shades": {},
             "pieces": {"Odd": {"components": [{"type": "Image", "color": "@glow"}]}}})",
         {"Theme.json: colors.dim: expected a colour", "Theme.json: unknown member \"shades\"",
          "Theme.json: window theme: Odd Image.color: unknown colour \"@glow\""}},
    };
    const auto base = std::filesystem::temp_directory_path() /
                      fmt::format("vorlo-theme-{}", ::testing::UnitTest::GetInstance()->random_seed());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme ? c.theme : "no theme file");
        // Each case has a numbered folder, so the case without a theme cannot pick up a Theme.json
        // from another.
        const auto folder = base / std::to_string(n++);
        std::filesystem::create_directories(folder / "windows");
        // These streams are temporaries, destroyed at the end of their statements. That flushes
        // and closes the files before Load reads them.
        std::ofstream(folder / "scene.json") << R"({"mainWindow": {"name": "Main"},
            "windows": [{"file": "windows/W.json"}]})";
        std::ofstream(folder / "windows/W.json") << R"({"window": "W", "root": {"children": [{"name": "Box",
                  "components": [{"type": "Image", "color": "@primary"}]}]}})";
        if (c.theme) std::ofstream(folder / "Theme.json") << c.theme;

        UiScene scene;
        // Load returns false when there are errors, yet the scene is built as far as it can be, as
        // the check for window W shows.
        EXPECT_FALSE(scene.Load((folder / "scene.json").string(), folder.string()));
        const std::string all = Joined(scene.Errors());
        for (const auto& e : c.expected) EXPECT_NE(all.find(e), std::string::npos) << all;
        EXPECT_NE(scene.Window("W"), nullptr);
    }
    // The loop uses EXPECT checks, which do not leave the test, so the folders are removed even
    // after one has failed.
    std::filesystem::remove_all(base);
}

TEST(Theme, TheShippedThemeHasTheSharedNamesAndItsPiecesBuildCleanly) {
    const auto theme = Theme::Shipped();
    ASSERT_TRUE(theme->Errors().empty()) << Joined(theme->Errors());
    std::vector<std::string> problems;
    // Check adds to the caller's list and is separate from Errors(), so both must be empty.
    theme->Check(problems);
    EXPECT_TRUE(problems.empty()) << Joined(problems);

    // Windows written by others rely on these names and values.
    const std::pair<const char*, const char*> colours[] = {
        {"background", "#14123A"},    {"panel", "#22205A"},      {"panelGlass", "#22205AEB"},
        {"edge", "#3A3880"},          {"primary", "#FFB23F"},    {"onPrimary", "#1B1440"},
        {"secondary", "#5B57D9"},     {"correct", "#2FBF71"},    {"wrong", "#E5484D"},
        {"warning", "#FF8A3D"},       {"gems", "#3DD6F5"},       {"logic", "#B07CFF"},
        {"tickets", "#FFD84A"},       {"membership", "#FF5FA2"}, {"text", "#FFFFFF"},
        {"textSecondary", "#B9B6E8"}, {"shadow", "#0A08224D"},
    };
    for (const auto& [name, hex] : colours) EXPECT_EQ(theme->FindColor(name), Color::FromHex(hex)) << name;
    Color read;
    std::string problem;
    // No theme is passed here, and TestTheme has no colour called correct, so the value has to
    // come from the shipped theme.
    EXPECT_TRUE(ReadValue(json("@correct"), read, problem)) << problem;  // outside a layout too
    EXPECT_EQ(read, Color::FromHex("#2FBF71"));
    const std::pair<const char*, float> sizes[] = {{"title", 72},   {"header", 56}, {"body", 40},
                                                   {"caption", 30}, {"badge", 26},  {"button", 44}};
    for (const auto& [name, size] : sizes) {
        // An unknown style gives a null pointer, so it must be tested before it is read.
        const json* style = theme->FindStyle(name);
        ASSERT_NE(style, nullptr) << name;
        // A style without fontSize falls back to 0. None of the listed sizes is 0, so a missing
        // size fails the comparison.
        EXPECT_EQ(style->value("fontSize", 0.0f), size) << name;
    }

    // The documented children of each piece, and what a window reaches through them.
    const LoadedWindow w = LayoutLoader::ParseWindow(json::parse(R"({"window": "W", "root": {"children": [
        {"piece": "PrimaryButton", "text": "Play"}, {"piece": "SecondaryButton"}, {"piece": "Panel"},
        {"piece": "AnswerButton", "texts": {"Letter/Text": "B"}}, {"piece": "PlayerRow"},
        {"piece": "ScreenPanel", "texts": {"Header": "Log In"}}, {"piece": "Counter"}]}})"),
                                                     "W.json", theme.get());
    // Stops the test on any error, because the lines below use the found nodes without a null
    // check.
    ASSERT_TRUE(w.errors.empty()) << Joined(w.errors);
    // Refers into w, which has to stay alive for the checks that follow.
    const Node& root = *w.root;
    EXPECT_EQ(root.Find("PrimaryButton")->GetComponent<Image>()->color, primary);
    EXPECT_NE(root.Find("PrimaryButton")->GetComponent<Button>(), nullptr);
    EXPECT_EQ(root.Find("PrimaryButton/Text")->GetComponent<Label>()->color, onPrimary);
    EXPECT_EQ(root.Find("PrimaryButton/Text")->GetComponent<Label>()->text, "Play");
    EXPECT_EQ(root.Find("SecondaryButton")->GetComponent<Image>()->color, secondary);
    EXPECT_EQ(root.Find("SecondaryButton/Text")->GetComponent<Label>()->color, white);
    EXPECT_NE(root.Find("Panel")->GetComponent<Outline>(), nullptr);
    EXPECT_EQ(root.Find("AnswerButton/Letter/Text")->GetComponent<Label>()->text, "B");
    EXPECT_NE(root.Find("ScreenPanel/Back")->GetComponent<Button>(), nullptr);
    EXPECT_EQ(root.Find("ScreenPanel/Header")->GetComponent<Label>()->text, "Log In");
    // Windows reach these labels by path, so renaming or moving one inside its piece breaks them.
    for (const char* path : {"AnswerButton/Text", "PlayerRow/Name", "PlayerRow/Score", "Counter/Count"}) {
        ASSERT_NE(root.Find(path), nullptr) << path;
        EXPECT_NE(root.Find(path)->GetComponent<Label>(), nullptr) << path;
    }
    // Right and wrong show a shape as well as a colour; neither shows until the answer is known.
    for (const char* path : {"AnswerButton/Mark/Correct", "AnswerButton/Mark/Wrong"}) {
        ASSERT_NE(root.Find(path), nullptr) << path;
        EXPECT_FALSE(root.Find(path)->ActiveSelf()) << path;
        EXPECT_EQ(root.Find(path)->ChildCount(), 2u) << path;
    }
    EXPECT_LT(root.Find("PlayerRow/Avatar")->GetComponent<Image>()->cornerRadius, 0);  // round
}
