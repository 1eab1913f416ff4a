// A window on its way out: while it fades it is still drawn, but a tap meant for the screen beneath
// reaches that screen, through the event system and through the UI driver's tap by text.
#include "WindowScene.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpacityGroup.h"

using namespace Quarvel::UI;
using Testing::RecordingWindow;
using Testing::WindowScene;

namespace {

// "Friends" with a full-screen "Add Friend" button, and the "AddFriend" dialog over it whose header
// reads the same.
struct DialogOverScreen : WindowScene {
    RecordingWindow& screen = Add("Friends");
    RecordingWindow& dialog = Add("AddFriend");
    int taps = 0;

    DialogOverScreen() {
        Platform::Node& button = screen.GetNode().CreateChild("AddButton");
        button.Stretch();
        button.AddComponent<Platform::Image>();
        button.AddComponent<Platform::Button>().onClick.Add([this] { ++taps; });
        Label(button, "Add Friend");
        Platform::Node& panel = dialog.GetNode().CreateChild("Panel");
        panel.Stretch();
        panel.AddComponent<Platform::Image>();  // takes the taps that land on the dialog
        Label(panel, "Add Friend");
        Manager().ToggleWindow("Friends", true, DisableMode::None, false, 0);
        Manager().ToggleWindow("AddFriend", true, DisableMode::None, true, 0.5f);
        Run(0.5);
    }
    static void Label(Platform::Node& under, const char* text) {
        Platform::Node& node = under.CreateChild("Text");
        node.Stretch();
        auto& label = node.AddComponent<Platform::Label>();
        label.SetText(text);
        label.raycastTarget = false;
    }
};

}  // namespace

TEST(ClosingWindow, ATapDuringTheFadeOutReachesTheScreenBeneath) {
    DialogOverScreen s;
    EXPECT_EQ(s.driver.ClickText("Add Friend"), "");
    EXPECT_EQ(s.taps, 0) << "the open dialog's header took the tap";

    s.Manager().ToggleWindow("AddFriend", false, DisableMode::None, true, 0.5f);
    s.Run(0.125);
    ASSERT_TRUE(s.dialog.Active()) << "still fading out";
    EXPECT_EQ(s.driver.ClickText("Add Friend"), "");
    EXPECT_EQ(s.taps, 1) << "the tap went to the screen beneath";

    // Opened again (mid-fade, then after it ended), the dialog takes its taps again.
    for (const double wait : {0.0, 1.0}) {
        s.Run(wait);
        s.Manager().ToggleWindow("AddFriend", true, DisableMode::None, wait > 0, 0.5f);
        s.Run(0.5);
        s.driver.ClickText("Add Friend");
        EXPECT_EQ(s.taps, 1) << "the dialog covers the button again";
        s.Manager().ToggleWindow("AddFriend", false, DisableMode::None, false, 0);
        s.Run(0.125);
    }
}

TEST(ClosingWindow, AWindowLaidOutToLetTapsThroughKeepsDoingSoAfterItReopens) {
    DialogOverScreen s;
    RecordingWindow& overlay = s.Add("Overlay");
    auto& group = overlay.GetNode().AddComponent<Platform::OpacityGroup>();
    group.blocksRaycasts = false;
    for (int round = 0; round < 2; ++round) {
        s.Manager().ToggleWindow(&overlay, true, DisableMode::None, true, 0.5f);
        s.Run(0.5);
        ASSERT_TRUE(overlay.Active());
        EXPECT_FALSE(group.blocksRaycasts);
        s.Manager().ToggleWindow(&overlay, false, DisableMode::None, true, 0.5f);
        s.Run(0.5);
    }
}

TEST(ClosingWindow, AWindowFadingOutIsClosingAndAnotherOpeningLetsItFadeOn) {
    DialogOverScreen s;
    EXPECT_FALSE(s.dialog.Closing());
    s.Manager().ToggleWindow("AddFriend", false, DisableMode::None, true, 0.5f);
    s.Run(0.25);
    ASSERT_TRUE(s.dialog.Active());
    EXPECT_TRUE(s.dialog.Closing());
    const float halfway = s.dialog.Opacity();
    // Another window replacing every other one leaves the fade as it is, not back at full.
    RecordingWindow& store = s.Add("Store");
    s.Manager().ToggleWindow(&store, true, DisableMode::Others, true, 0.5f);
    EXPECT_LE(s.dialog.Opacity(), halfway);
    s.Run(0.5);
    EXPECT_FALSE(s.dialog.Active());
    s.Manager().ToggleWindow("AddFriend", true, DisableMode::None, true, 0.5f);
    EXPECT_FALSE(s.dialog.Closing()) << "opened again";
}
