// Tests of the windows with their own animation (zoom and slide) and of tabs.
#include "WindowScene.h"

#include "shell/ScaleWindow.h"
#include "shell/SlideWindow.h"
#include "shell/TabManager.h"

#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using namespace Quarvel::UI;
using Platform::Vec2;
using Testing::WindowScene;

namespace {

// Checks how zooming and sliding windows move their panel, and how tabs switch their linked
// windows, on a scene with a fake clock. A typical test adds a window, gives it a target node,
// toggles it through the manager and runs part of the duration, so that the halfway state can be
// checked before the end state. Panel supplies the target: a 600 by 400 child anchored at the
// centre, whose position is the resting place that the slides start from or return to. The tab
// tests compare visibility and a journal of window hooks instead.
Platform::Node& Panel(Window& window, Vec2 position) {
    Platform::Node& panel = window.GetNode().CreateChild("Panel");
    panel.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, position, {600, 400});
    return panel;
}

}  // namespace

TEST(ScaleWindow, ZoomsInToItsScaleAndOutToNothingOnItsOwnDuration) {
    WindowScene s;
    auto& zoom = s.Add<ScaleWindow>("Zoom");
    Platform::Node& panel = Panel(zoom, {0, 0});
    // A resting scale other than 1 shows that the zoom returns to the panel's own scale and not to
    // a fixed full size.
    panel.SetScale({0.9f, 0.9f});
    zoom.animTarget = panel;
    zoom.easeType = Platform::Ease::Linear;
    int opened = 0;
    s.Manager().ToggleWindow("Zoom", true, DisableMode::None, false, 0.5f, [&] { ++opened; });
    // The panel's scale is remembered before it is set to zero for the start of the zoom; in the
    // other order the window would have nothing to grow back to.
    EXPECT_EQ(zoom.defaultScale, (Vec2{0.9f, 0.9f}));
    EXPECT_EQ(panel.Scale(), (Vec2{0, 0}));
    EXPECT_EQ(zoom.Opacity(), 1);  // no fade: the opacity is there at once, only the zoom takes time
    s.Run(0.25);
    // Half of the 0.5 s with linear easing gives half of the scale: 0.9 * 0.5 = 0.45.
    EXPECT_NEAR(panel.Scale().x, 0.45f, 1e-4);
    // The callback belongs to the end of the zoom, not to the moment the window becomes visible.
    EXPECT_EQ(opened, 0);
    s.Run(0.25);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(panel.Scale(), (Vec2{0.9f, 0.9f}));

    int closed = 0;
    s.Manager().ToggleWindow("Zoom", false, DisableMode::None, false, 0.5f, [&] { ++closed; });
    s.Run(0.25);
    EXPECT_TRUE(zoom.Active());  // closes when the zoom has ended
    s.Run(0.25);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(zoom.Active());
    // The panel is left at zero after closing, so the remembered scale, not the current one, is
    // what a later opening needs.
    EXPECT_EQ(panel.Scale(), (Vec2{0, 0}));
}

TEST(SlideWindow, SlidesInFromOneEdgeAndOutTowardsAnother) {
    WindowScene s;
    auto& slide = s.Add<SlideWindow>("Slide");
    // The two coordinates differ and neither is zero, so the checks can tell which axis moved and
    // that the other one was kept.
    Platform::Node& panel = Panel(slide, {40, 100});
    slide.animTarget = panel;
    slide.originatingDirection = Direction::Bottom;
    slide.terminatingDirection = Direction::Right;
    slide.easeType = Platform::Ease::Linear;
    s.Manager().ToggleWindow("Slide", true, DisableMode::None, true, 0.5f);
    // Coming from the bottom replaces only y, with minus the screen height of 1920; x stays at 40.
    EXPECT_EQ(panel.AnchoredPosition(), (Vec2{40, -1920}));
    s.Run(0.5);
    EXPECT_EQ(panel.AnchoredPosition(), (Vec2{40, 100}));

    s.Manager().ToggleWindow("Slide", false, DisableMode::None, true, 0.5f);
    s.Run(0.25);
    // Halfway from the resting x of 40 to the off-screen x of 1080: 40 + 1040 * 0.5 = 560. The y
    // of 100 doesn't change, because the exit is to the right.
    EXPECT_NEAR(panel.AnchoredPosition().x, 40 + (1080 - 40) * 0.5f, 1e-3);
    EXPECT_EQ(panel.AnchoredPosition().y, 100);
    s.Run(0.25);
    EXPECT_FALSE(slide.Active());

    // Off-screen positions of each side, a whole screen away.
    EXPECT_EQ(slide.OffScreen(Direction::Top), (Vec2{40, 1920}));
    // Left mirrors the right-hand exit, with x at -1080 and y at its resting value. The result is
    // worked out from the resting position, not from where the closed panel is now.
    EXPECT_EQ(slide.OffScreen(Direction::Left), (Vec2{-1080, 100}));
}

TEST(SlideWindow, WithoutATargetItWarnsAndSlidesItsOwnBox) {
    WindowScene s;
    auto& slide = s.Add<SlideWindow>("Drawer");
    slide.GetNode().SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {300, 300});
    // Created before the toggle, because the warning is logged while the window opens.
    Testing::LogLines log;
    s.Manager().ToggleWindow("Drawer", true, DisableMode::None, false, 0.25f);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, "SlideWindow Drawer has no animation target"));
    // With no target, the slide falls back to the window's own node, so the window still opens and
    // ends at its laid-out position.
    EXPECT_EQ(slide.rt.Get(), &slide.GetNode());
    s.Run(0.25);
    EXPECT_EQ(slide.GetNode().AnchoredPosition(), (Vec2{10, 20}));
}

TEST(SlideWindow, ReopenedDuringItsExitItStaysOpen) {
    WindowScene s;
    auto& slide = s.Add<SlideWindow>("Slide");
    slide.animTarget = Panel(slide, {0, 0});
    s.Manager().ToggleWindow("Slide", true, DisableMode::None, false, 0.5f);
    s.Run(0.5);
    int closed = 0;
    s.Manager().ToggleWindow("Slide", false, DisableMode::None, false, 0.5f, [&] { ++closed; });
    // Half of the exit has run, so the panel is off its resting place when the window is opened
    // again.
    s.Run(0.25);
    s.Manager().ToggleWindow("Slide", true, DisableMode::None, false, 0.5f);
    // Longer than the rest of the exit and the new entry together, so a leftover close would have
    // shown itself by now.
    s.Run(1.0);
    EXPECT_TRUE(slide.Active());
    EXPECT_EQ(closed, 0);  // the close was overtaken
    EXPECT_EQ(slide.rt->AnchoredPosition(), (Vec2{0, 0}));
}

TEST(Tabs, StartingResetsEveryTabAndClickingOneSelectsItAlone) {
    WindowScene s;
    auto& screen = s.Add("Leaderboards");
    auto& daily = s.Add("Daily", screen);
    auto& weekly = s.Add("Weekly", screen);
    Platform::Node& row = screen.GetNode().CreateChild("Tabs");
    row.SetBox({0.5f, 1}, {0.5f, 1}, {0, -100}, {800, 150});
    std::vector<Tab*> tabs;
    for (auto [name, window, x] : {std::tuple{"DailyTab", &daily, -200.0f}, {"WeeklyTab", &weekly, 200.0f}}) {
        Platform::Node& node = row.CreateChild(name);
        node.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {300, 150});
        node.AddComponent<Platform::Image>();
        node.AddComponent<Platform::Button>();
        Platform::Node& overlay = node.CreateChild("Overlay");
        Tab& tab = node.AddComponent<Tab>();
        tab.activeOverlay = overlay;
        tab.linkedWindow = window;
        tabs.push_back(&tab);
    }
    // Added once both tabs are in the row; the size check below confirms that it has picked them
    // up.
    row.AddComponent<TabManager>();

    // Weekly is opened before the tabs start, so finding it closed afterwards shows that the start
    // really resets the linked windows.
    s.Manager().ToggleWindow("Weekly", true, DisableMode::None, false, 0);
    s.Run(0.125);  // the tab row starts with the screen's first frame
    ASSERT_EQ(row.GetComponent<TabManager>()->tabs.size(), 2u);
    EXPECT_FALSE(weekly.Active());
    EXPECT_FALSE(s.driver.IsVisible("Leaderboards/Tabs/DailyTab/Overlay"));

    // Click returns an empty string on success, so a failed click shows its message in the test
    // output.
    EXPECT_EQ(s.driver.Click("Leaderboards/Tabs/WeeklyTab"), "");
    EXPECT_TRUE(weekly.Active());
    EXPECT_TRUE(s.driver.IsVisible("Leaderboards/Tabs/WeeklyTab/Overlay"));
    EXPECT_EQ(s.driver.Click("Leaderboards/Tabs/DailyTab"), "");
    EXPECT_TRUE(daily.Active());
    EXPECT_FALSE(weekly.Active());
    EXPECT_FALSE(s.driver.IsVisible("Leaderboards/Tabs/WeeklyTab/Overlay"));
    EXPECT_TRUE(s.driver.IsVisible("Leaderboards/Tabs/DailyTab/Overlay"));
    // Each tab holds a link back to its manager; here it is checked on the second tab, WeeklyTab.
    EXPECT_EQ(tabs[1]->manager.Get(), row.GetComponent<TabManager>());
}

// A tab on a button hears the click twice (the button's listener, and the click every behaviour of the
// clicked node hears); a tab on its own takes the click itself. Either way a click runs the hooks once.
TEST(Tabs, OneClickRunsTheLinkedWindowsHooksOnce) {
    // Both set-ups need a fresh scene, as the way a click reaches the tab depends on whether a
    // button is on the same node.
    for (const bool withButton : {true, false}) {
        SCOPED_TRACE(withButton ? "tab on a button" : "tab on its own");
        WindowScene s;
        auto& screen = s.Add("Leaderboards");
        auto& daily = s.Add("Daily", screen);
        auto& weekly = s.Add("Weekly", screen);
        Platform::Node& row = screen.GetNode().CreateChild("Tabs");
        row.SetBox({0.5f, 1}, {0.5f, 1}, {0, -100}, {800, 150});
        for (auto [name, window, x] :
             {std::tuple{"DailyTab", &daily, -200.0f}, {"WeeklyTab", &weekly, 200.0f}}) {
            Platform::Node& node = row.CreateChild(name);
            node.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {300, 150});
            node.AddComponent<Platform::Image>();
            if (withButton) node.AddComponent<Platform::Button>();
            node.AddComponent<Tab>().linkedWindow = window;
        }
        row.AddComponent<TabManager>();
        s.Manager().ToggleWindow("Leaderboards", true, DisableMode::None, false, 0);
        s.Run(0.125);
        // Drops the entries from opening the screen and starting the tabs, so that the journal
        // holds only what the next click causes.
        s.Journal().clear();

        ASSERT_EQ(s.driver.Click("Leaderboards/Tabs/WeeklyTab"), "");
        // The whole journal is compared, so a hook that ran twice would fail here as surely as a
        // missing one.
        EXPECT_EQ(s.Journal(), (std::vector<std::string>{"open Weekly"}));
        s.Journal().clear();
        ASSERT_EQ(s.driver.Click("Leaderboards/Tabs/DailyTab"), "");
        // The order counts too: the old tab's window closes before the new one opens.
        EXPECT_EQ(s.Journal(), (std::vector<std::string>{"close Weekly", "open Daily"}));
    }
}

TEST(ReducedMotion, WindowTogglesFinishInTheSameFrame) {
    WindowScene s;
    auto& plain = s.Add<Window>("Plain");
    auto& zoom = s.Add<ScaleWindow>("Zoom");
    Platform::Node& panel = Panel(zoom, {0, 0});
    zoom.animTarget = panel;
    // The scheduler is a singleton, so the setting would carry over into later tests. The
    // destructor turns it off again however the test ends.
    struct ReduceMotion {
        ReduceMotion() { Platform::TweenScheduler::Instance().SetReduceMotion(true); }
        ~ReduceMotion() { Platform::TweenScheduler::Instance().SetReduceMotion(false); }
    } reduce;
    int done = 0;
    // Fading and zooming toggles, both ways: each callback runs before any frame passes.
    s.Manager().ToggleWindow("Plain", true, DisableMode::None, true, 0.5f, [&] { ++done; });
    EXPECT_EQ(plain.Opacity(), 1);
    s.Manager().ToggleWindow("Zoom", true, DisableMode::None, true, 0.5f, [&] { ++done; });
    EXPECT_EQ(panel.Scale(), (Vec2{1, 1}));
    // Both callbacks have run although no frame has passed since the toggles, which ask for half a
    // second each.
    EXPECT_EQ(done, 2);
    s.Manager().ToggleWindow("Zoom", false, DisableMode::None, true, 0.5f, [&] { ++done; });
    s.Manager().ToggleWindow("Plain", false, DisableMode::None, true, 0.5f, [&] { ++done; });
    EXPECT_EQ(done, 4);
    EXPECT_FALSE(plain.Active());
    EXPECT_FALSE(zoom.Active());
    // A second of frames shows that no callback runs again later from an animation left behind.
    s.Run(1);
    EXPECT_EQ(done, 4);
}
