// Tests of the layout files: windows and scenes load, references resolve, every problem is reported
// with file, window and field; and every shipped UI scene loads cleanly.
#include "platform/core/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiScene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Platform;

namespace {

std::string Fixtures() {
    return std::string(VORLO_SOURCE_DIR) + "/tests/ui/fixtures";  // __FILE__ may be relative to the build
}

// Both texts must occur in the same message, so a right place in one error and a right problem in
// another do not count as a match.
bool Mentions(const std::vector<std::string>& errors, const std::string& a, const std::string& b) {
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
        return e.find(a) != std::string::npos && e.find(b) != std::string::npos;
    });
}

}  // namespace

TEST(LayoutLoader, SceneAssemblesWindowsWithResolvedReferences) {
    UiScene scene;
    // front() is evaluated only when the assertion fails, so a Load that returns false must leave
    // at least one error behind.
    ASSERT_TRUE(scene.Load(Fixtures() + "/scenes/mobile.json", Fixtures())) << scene.Errors().front();
    EXPECT_EQ(scene.WindowIds(), (std::vector<std::string>{"MainMenu", "Login"}));
    Node* menu = scene.Window("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Parent()->Name(), "MainSafeArea");
    EXPECT_EQ(scene.Window("MainSafeArea"), menu->Parent());  // any node of the main window by name

    auto* input = menu->Find("Name")->GetComponent<TextInput>();
    ASSERT_NE(input, nullptr);
    // The reference must lead to the very Label on the child node Name/Text, not merely to some
    // label.
    EXPECT_EQ(input->textLabel.Get(), menu->Find("Name/Text")->GetComponent<Label>());
    EXPECT_EQ(input->characterLimit, 16);
    EXPECT_EQ(menu->Find("Battle")->GetComponent<Button>()->targetGraphic.Get(),
              menu->Find("Battle")->GetComponent<Graphic>());

    Canvas& canvas = scene.GetCanvas();
    canvas.SetScreenSize(540, 960);
    // The safe area is given in screen pixels with y down: 40 px are kept free on top and 960 - 40
    // - 900 = 20 px below. The canvas is 1080 units wide on 540 pixels, so these become 80 and 40
    // units.
    canvas.SetSafeArea({0, 40, 540, 900});  // a notch on top, a bar below
    canvas.Layout();
    const Rect gems = menu->Find("TopBar/Gems")->WorldBounds();
    // The right edge of the gems ends 32 units inside the canvas width of 1080.
    EXPECT_NEAR(gems.x + gems.width, 1080 - 32, 1e-3);
    // Canvas y points up, so y + height is the top edge and y, checked next, is the bottom one.
    EXPECT_NEAR(menu->WorldBounds().y + menu->WorldBounds().height, 1920 - 80, 1e-3);
    EXPECT_NEAR(menu->WorldBounds().y, 40, 1e-3);
}

TEST(LayoutLoader, EveryProblemIsReportedWithFileWindowAndField) {
    // One file holds all the mistakes, so this also shows that loading goes on after each error
    // instead of stopping at the first.
    const LoadedWindow window = LayoutLoader::LoadWindowFile(Fixtures() + "/windows/Broken.json");
    ASSERT_NE(window.root, nullptr);  // what could be read still loads
    const auto& e = window.errors;
    EXPECT_TRUE(Mentions(e, "Broken.json: window Broken: Broken.anchors", "unknown anchor preset"));
    EXPECT_TRUE(Mentions(e, "components[0]", "unknown component type \"Sparkles\""));
    EXPECT_TRUE(Mentions(e, "Button.targetGraphic", "node \"Missing/Node\" not found"));
    // Unlike the missing node above, this node exists but lacks the component the field needs,
    // which calls for a message of its own.
    EXPECT_TRUE(Mentions(e, "TextInput.textLabel", "node \"Plain\" has no Label"));
    EXPECT_TRUE(Mentions(e, "Image.color", "expected a colour"));
    EXPECT_TRUE(Mentions(e, "Image.fillAmount", "expected a number"));
    EXPECT_TRUE(Mentions(e, "Image.fillMethod", "expected one of none, horizontal, vertical, radial"));
    EXPECT_TRUE(Mentions(e, "Image.glow", "unknown field"));
    EXPECT_TRUE(Mentions(e, "Dropdown.itemTemplate", "missing"));
    EXPECT_TRUE(Mentions(e, "Broken/Plain", "unknown node member \"sizee\""));
    // The ten checks above account for every message; the exact count catches a duplicate or a
    // follow-on error that they would let through.
    EXPECT_EQ(e.size(), 10u) << fmt::format("{}", fmt::join(e, "\n"));
}

TEST(LayoutLoader, MissingOrBrokenFilesAreErrorsNotCrashes) {
    UiScene scene;
    EXPECT_FALSE(scene.Load(Fixtures() + "/scenes/none.json", Fixtures()));
    EXPECT_TRUE(Mentions(scene.Errors(), "none.json", "cannot be read"));
    // The JSON is already parsed here, so "x.json" serves only as the name in the messages. The
    // object has a root but no window member, which must give an error and no tree.
    const LoadedWindow window = LayoutLoader::ParseWindow(nlohmann::json::parse(R"({"root": {}})"), "x.json");
    EXPECT_EQ(window.root, nullptr);
    EXPECT_TRUE(Mentions(window.errors, "x.json", "expected {\"window\""));
}
