// Tests of the loading screen on its shipped layout: its entry ends with the logo's zoom, its exit
// with the fill, whatever the toggle's fade and duration.
#include "WindowScene.h"

#include "shell/LoadingWindow.h"

using namespace Quarvel::UI;
using Testing::WindowScene;

namespace {

// Each test builds a fresh scene, toggles the window through the manager and steps the fake clock
// with Run; counters raised by the toggle callbacks show when an entry or an exit has ended. The
// layout must be in the tree before the manager is asked for the window, so node has to stay
// declared ahead of loading.
struct LoadingScene : WindowScene {
    Platform::Node& node = LoadShipped("Loading.json");
    LoadingWindow& loading = *Manager().GetWindow<LoadingWindow>("Loading");
};

}  // namespace

TEST(LoadingWindow, TheOpenCallbackWaitsForTheLogoZoomEvenWithoutAFade) {
    LoadingScene s;
    const float zoom = s.loading.logoScale->time;
    // The zoom must outlast the first 0.25 s step, or the check that the callback is still waiting
    // would prove nothing.
    ASSERT_GT(zoom, 0.25f);
    int covered = 0;
    s.Manager().ToggleWindow("Loading", true, DisableMode::None, false, 3, [&] { ++covered; });
    EXPECT_EQ(s.loading.Opacity(), 1);
    EXPECT_EQ(covered, 0);
    s.Run(0.25);
    EXPECT_EQ(covered, 0);
    s.Run(zoom - 0.25 + 0.125);
    EXPECT_EQ(covered, 1);
    EXPECT_EQ(s.node.Find("Logo")->Scale(), s.loading.logoScale->scaleAmount);
    s.Run(3);
    EXPECT_EQ(covered, 1);
    EXPECT_TRUE(s.loading.Active());
}

TEST(LoadingWindow, TheCloseCallbackFollowsTheFillAndLogsTheClosing) {
    LoadingScene s;
    s.Manager().ToggleWindow("Loading", true, DisableMode::None, false, 3);
    s.Run(2);
    Testing::LogLines log;
    int gone = 0;
    s.Manager().ToggleWindow("Loading", false, DisableMode::None, false, 3, [&] { ++gone; });
    const double fill = FillChange::startDelay + s.loading.fillChange->transitionTime;
    // Run rounds up to whole 0.125 s frames, so aiming 0.25 s short still leaves more than 0.125 s
    // of the fill.
    s.Run(fill - 0.25);
    EXPECT_EQ(gone, 0);
    EXPECT_TRUE(s.loading.Active());
    s.Run(0.375);
    EXPECT_EQ(gone, 1);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "Closing Window"));
    EXPECT_FALSE(s.loading.Active());
    EXPECT_EQ(s.node.Find("Ring")->GetComponent<Platform::Image>()->FillAmount(), 0);
}

TEST(LoadingWindow, ReopenedWhileClosingItStaysUp) {
    LoadingScene s;
    s.Manager().ToggleWindow("Loading", true, DisableMode::None, false, 3);
    s.Run(2);
    s.Manager().ToggleWindow("Loading", false, DisableMode::None, false, 3);
    s.Run(0.5);
    int covered = 0;
    s.Manager().ToggleWindow("Loading", true, DisableMode::None, false, 3, [&] { ++covered; });
    // Long enough for a close left over from the abandoned exit to show up as an inactive window.
    s.Run(3);
    EXPECT_EQ(covered, 1);
    EXPECT_TRUE(s.loading.Active());
}
