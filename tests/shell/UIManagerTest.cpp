// Tests of the window manager: the tree and lookups, opening through closed ancestors, the disable
// modes and their combinations, fades on real time, closing the way a window was opened, and the
// refusals with their log lines.
#include "WindowScene.h"

#include "shell/UIManager.h"

#include <algorithm>
#include <set>

using namespace Quarvel::UI;
using Platform::LogLevel;
using Testing::RecordingWindow;
using Testing::WindowScene;

namespace {

// Main → Menu { Play { Battle, Versus }, Friends }, Store, Chat
struct MenuTree : WindowScene {
    RecordingWindow& menu = Add("Menu");
    RecordingWindow& play = Add("Play", menu);
    RecordingWindow& battle = Add("Battle", play);
    RecordingWindow& versus = Add("Versus", play);
    RecordingWindow& friends = Add("Friends", menu);
    RecordingWindow& store = Add("Store");
    RecordingWindow& chat = Add("Chat");

    std::set<std::string> Open() {
        std::set<std::string> open;
        for (Window* w : std::vector<Window*>{&menu, &play, &battle, &versus, &friends, &store, &chat}) {
            if (w->Active()) open.insert(w->id);
        }
        return open;
    }
    void OpenAll(std::initializer_list<const char*> ids) {
        for (const char* id : ids) Manager().ToggleWindow(id, true, DisableMode::None, false, 0);
        Journal().clear();
    }
};

}  // namespace

TEST(UIManager, StartBuildsTheTreeClosesEveryWindowAndListsThemDepthFirst) {
    MenuTree s;
    ASSERT_EQ(s.Manager().GetWindow("Battle"), &s.battle);
    std::vector<std::string> ids;
    for (const auto& w : s.Manager().windows) ids.push_back(w->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"Main", "Menu", "Play", "Battle", "Versus", "Friends", "Store",
                                             "Chat"}));
    EXPECT_EQ(s.battle.parent.Get(), &s.play);
    EXPECT_EQ(s.menu.parent.Get(), s.mainWindow);
    EXPECT_TRUE(s.Open().empty());
    EXPECT_FALSE(s.menu.GetNode().ActiveSelf());
    EXPECT_EQ(s.battle.Opacity(), 0);
    EXPECT_TRUE(s.battle.IsRelated(&s.menu));
    EXPECT_FALSE(s.battle.IsRelated(s.mainWindow));  // the walk stops below the main window
    EXPECT_FALSE(s.menu.IsRelated(&s.battle));
    EXPECT_EQ(s.menu.FindChild("Versus"), &s.versus);
}

TEST(UIManager, OpeningADeepWindowOpensItsClosedAncestorsFirstWithTheSameFade) {
    MenuTree s;
    s.Manager().ToggleWindow("Battle", true, DisableMode::None, true, 0.5f);
    EXPECT_EQ(WindowScene::Journal(), (std::vector<std::string>{"open Menu", "open Play", "open Battle"}));
    for (Window* w : std::vector<Window*>{&s.menu, &s.play, &s.battle}) {
        EXPECT_TRUE(w->lastFadeSet);
        EXPECT_EQ(w->lastFadeTime, 0.5f);
    }
    s.Run(0.25);
    EXPECT_NEAR(s.menu.Opacity(), 0.5f, 1e-4);
    EXPECT_NEAR(s.battle.Opacity(), 0.5f, 1e-4);
    s.Run(0.25);
    EXPECT_EQ(s.Open(), (std::set<std::string>{"Menu", "Play", "Battle"}));

    // Toggling an open window open again keeps it open and lets it render itself again.
    WindowScene::Journal().clear();
    s.Manager().ToggleWindow("Battle", true, DisableMode::None, true, 0.5f);
    EXPECT_EQ(WindowScene::Journal(), (std::vector<std::string>{"open Battle"}));
    EXPECT_EQ(s.battle.Opacity(), 1);
}

TEST(UIManager, DisableModesCloseTheWindowsTheyName) {
    struct Case {
        const char* target;
        DisableMode mode;
        std::set<std::string> open;
    };
    const std::vector<Case> cases{
        {"Play", DisableMode::None, {"Menu", "Play", "Battle", "Friends", "Store", "Chat"}},
        {"Play", DisableMode::Siblings, {"Menu", "Play", "Battle", "Store", "Chat"}},
        {"Play", DisableMode::Children, {"Menu", "Play", "Friends", "Store", "Chat"}},
        // Others keeps the top-level ancestor, closes the other top-level windows, siblings and children.
        {"Play", DisableMode::Others, {"Menu", "Play"}},
        {"Play", DisableMode::Siblings | DisableMode::Children, {"Menu", "Play", "Store", "Chat"}},
        // Siblings of a top-level window are the other top-level windows.
        {"Store", DisableMode::Siblings, {"Store"}},
        {"Store", DisableMode::Others, {"Store"}},
    };
    for (const Case& c : cases) {
        MenuTree s;
        s.OpenAll({"Battle", "Friends", "Store", "Chat"});
        s.Manager().ToggleWindow(c.target, true, c.mode, false, 0);
        EXPECT_EQ(s.Open(), c.open) << c.target << " mode " << static_cast<int>(c.mode);
    }
}

TEST(UIManager, SiblingsFadedOutCloseWhenTheFadeEndsAndClosedOnesRunTheirClosingHookAgain) {
    MenuTree s;
    s.OpenAll({"Battle"});
    s.Manager().ToggleWindow("Versus", true, DisableMode::Siblings, true, 0.5f);
    EXPECT_EQ(WindowScene::Journal(), (std::vector<std::string>{"open Versus"}));
    s.Run(0.25);
    EXPECT_TRUE(s.battle.Active());  // fading out, still open
    s.Run(0.25);
    EXPECT_FALSE(s.battle.Active());
    EXPECT_EQ(WindowScene::Journal(), (std::vector<std::string>{"open Versus", "close Battle"}));

    s.Manager().ToggleWindow("Battle", true, DisableMode::Siblings, false, 0);
    s.Manager().ToggleWindow("Battle", true, DisableMode::Siblings, false, 0);
    EXPECT_EQ(WindowScene::Journal(),
              (std::vector<std::string>{"open Versus", "close Battle", "close Versus", "open Battle",
                                        "close Versus", "open Battle"}));
}

TEST(UIManager, FadesRunOnRealTimeWhileTheGameClockStands) {
    MenuTree s;
    Platform::FrameTime::Instance().timeScale = 0;
    int done = 0;
    s.Manager().ToggleWindow("Store", true, DisableMode::None, true, 0.5f, [&] { ++done; });
    EXPECT_EQ(done, 1);  // a plain window has no entry animation: done at once
    s.Run(0.25);
    EXPECT_NEAR(s.store.Opacity(), 0.5f, 1e-4);
    s.Run(0.25);
    EXPECT_EQ(s.store.Opacity(), 1);

    s.Manager().ToggleWindow("Store", false, DisableMode::None, true, 0.5f, [&] { ++done; });
    s.Run(0.375);
    EXPECT_TRUE(s.store.GetNode().ActiveSelf());
    EXPECT_EQ(done, 1);
    s.Run(0.125);
    EXPECT_FALSE(s.store.GetNode().ActiveSelf());
    EXPECT_EQ(s.store.Opacity(), 0);
    EXPECT_EQ(done, 2);
}

TEST(UIManager, AFadeToTheOpacityItHasCompletesAtOnce) {
    MenuTree s;
    s.OpenAll({"Store"});
    int done = 0;
    s.store.Fade(0.5f, 0, 1, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(s.store.Opacity(), 1);  // not dropped to `from`
}

TEST(UIManager, CloseWindowClosesTheWayTheWindowWasOpened) {
    MenuTree s;
    s.Manager().ToggleWindow("Chat", true, DisableMode::None, true, 0.5f);
    s.Run(0.5);
    s.chat.CloseWindow();
    s.Run(0.25);
    EXPECT_NEAR(s.chat.Opacity(), 0.5f, 1e-4);
    EXPECT_TRUE(s.chat.Active());
    s.Run(0.25);
    EXPECT_FALSE(s.chat.Active());

    s.chat.OpenWindow();
    s.Run(0.25);
    EXPECT_NEAR(s.chat.Opacity(), 0.5f, 1e-4);
}

TEST(UIManager, ClosingATopLevelWindowWithOthersAndFadingIsRefusedForTheMainWindowAfterTheFade) {
    MenuTree s;
    s.OpenAll({"Store"});
    Testing::LogLines log;
    int done = 0;
    s.Manager().ToggleWindow("Store", false, DisableMode::Others, true, 0.5f, [&] { ++done; });
    s.Run(0.25);
    EXPECT_FALSE(log.Has(LogLevel::Error, "You cannot toggle the main window!"));
    s.Run(0.25);
    EXPECT_TRUE(
        log.Has(LogLevel::Error,
                "You cannot toggle the main window! This window must always be enabled and visible!"));
    EXPECT_FALSE(s.store.Active());
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(s.main->ActiveSelf());

    // A nested window closed that way takes its parent with it.
    s.OpenAll({"Battle"});
    s.Manager().ToggleWindow("Battle", false, DisableMode::Others, true, 0.5f);
    s.Run(1.0);
    EXPECT_FALSE(s.battle.Active());
    EXPECT_FALSE(s.play.Active());
    EXPECT_TRUE(s.menu.Active());
}

TEST(UIManager, ReopeningDuringAFadeOutKeepsTheWindowOpen) {
    MenuTree s;
    s.OpenAll({"Store"});
    s.Manager().ToggleWindow("Store", false, DisableMode::None, true, 0.5f);
    s.Run(0.25);
    s.Manager().ToggleWindow("Store", true, DisableMode::None, false, 0);
    s.Run(1.0);
    EXPECT_TRUE(s.store.Active());
    EXPECT_EQ(s.store.Opacity(), 1);
}

// Toggled off with a fade and on again before a frame ran: the fade out has not moved the opacity,
// and must not close the window when it would have ended.
TEST(UIManager, ReopeningInTheFrameOfAFadeOutKeepsTheWindowOpen) {
    const struct {
        const char* what;
        bool fadeIn;
        DisableMode mode;
    } cases[] = {
        {"fading in", true, DisableMode::None},
        {"shown at once", false, DisableMode::None},
        {"fading in, siblings closed", true, DisableMode::Siblings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuTree s;
        s.OpenAll({"Store"});
        s.Manager().ToggleWindow("Store", false, DisableMode::None, true, 0.5f);
        s.Manager().ToggleWindow("Store", true, c.mode, c.fadeIn, 0.5f);
        s.Run(1.0);
        EXPECT_TRUE(s.store.Active());
        EXPECT_TRUE(s.store.GetNode().ActiveSelf());
        EXPECT_EQ(s.store.Opacity(), 1);
        EXPECT_FALSE(s.store.Closing());
    }
}

// A toggle that comes while the window still fades: the fade goes on from where the opacity is, in
// the direction of the last toggle, never jumping back (a flash), never starting over (a second tap
// on close kept the window up for another whole fade), and every caller hears of its toggle's end
// once, or not at all when a later toggle turned it back.
TEST(UIManager, AToggleDuringAFadeGoesOnFromWhereTheWindowIs) {
    struct Toggle {
        double at;
        bool open;
    };
    const struct {
        const char* what;
        bool startOpen;
        std::vector<Toggle> toggles;
        bool endsOpen;
        double doneBy;           // seconds from the start by which the last toggle has ended
        std::vector<int> dones;  // how often each toggle's onDone ran
        int closingHooks;
    } cases[] = {
        {"open", false, {{0, true}}, true, 0.5, {1}, 0},
        {"close", true, {{0, false}}, false, 0.5, {1}, 1},
        {"close during the opening fade", false, {{0, true}, {0.25, false}}, false, 0.5, {1, 1}, 1},
        {"close again during the closing fade", true, {{0, false}, {0.25, false}}, false, 0.5, {1, 1}, 1},
        {"open during the closing fade", true, {{0, false}, {0.25, true}}, true, 0.5, {0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuTree s;
        if (c.startOpen) s.OpenAll({"Store"});
        std::vector<int> dones(c.toggles.size(), 0);
        std::size_t next = 0;
        float before = s.store.Opacity();
        double doneAt = -1;
        const double frame = 0.0625;
        for (double t = 0; t < 1.5; t += frame) {
            while (next < c.toggles.size() && c.toggles[next].at <= t + 1e-9) {
                const std::size_t i = next++;
                s.Manager().ToggleWindow("Store", c.toggles[i].open, DisableMode::None, true, 0.5f,
                                         [&dones, i] { ++dones[i]; });
                if (i == 0) before = s.store.Opacity();  // the first toggle starts the manager
            }
            s.Run(frame, frame);
            const float now = s.store.Opacity();
            const bool opening = c.toggles[next - 1].open;
            EXPECT_TRUE(opening ? now >= before : now <= before)
                << "at " << t + frame << " s the opacity went from " << before << " to " << now;
            before = now;
            if (doneAt < 0 && now == (c.endsOpen ? 1.0f : 0.0f) && next == c.toggles.size())
                doneAt = t + frame;
        }
        EXPECT_EQ(s.store.Active(), c.endsOpen);
        EXPECT_EQ(s.store.GetNode().ActiveSelf(), c.endsOpen);
        EXPECT_GE(doneAt, 0);
        EXPECT_LE(doneAt, c.doneBy + 1e-6);
        EXPECT_EQ(dones, c.dones);
        EXPECT_EQ(std::count(s.Journal().begin(), s.Journal().end(), "close Store"), c.closingHooks);
    }
}

TEST(UIManager, RefusalsAreLoggedAndChangeNothing) {
    MenuTree s;
    Testing::LogLines log;
    s.Manager().ToggleWindow("Nowhere", true);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Failed to Toggle Window ID: Nowhere because it doesn't exist!"));
    s.Manager().ToggleWindow("Main", false, DisableMode::None, false, 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "You cannot toggle the main window!"));
    EXPECT_TRUE(s.main->ActiveSelf());
    s.Manager().ToggleWindow(static_cast<Window*>(nullptr), true);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Window was null!"));
    EXPECT_TRUE(s.Open().empty());
}

TEST(UIManager, WithoutAMainWindowItWarnsAndFindsNothing) {
    WindowScene s;
    s.Add("Menu");
    s.manager->mainWindow = nullptr;
    Testing::LogLines log;
    EXPECT_EQ(s.Manager().GetWindow("Menu"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "MainWindow is not set in UIManager. This will cause UI issues!"));
    EXPECT_TRUE(s.Manager().windows.empty());
}

TEST(UIManager, WindowsAddedLaterAreFoundWhenTheyAreDirectChildrenOfAWindow) {
    MenuTree s;
    s.Run(0.125);  // the manager has started
    auto& late = s.Add("Late", s.play);
    Platform::Node& panel = s.store.GetNode().CreateChild("Panel");
    auto& buried = s.Add("Buried", &panel);
    EXPECT_EQ(s.Manager().GetWindow("Late"), &late);
    EXPECT_EQ(late.parent.Get(), &s.play);
    EXPECT_EQ(s.Manager().GetWindow("Buried"), nullptr);
    EXPECT_NE(&buried, nullptr);

    // It opens like any other window, through its closed ancestors.
    s.Manager().ToggleWindow("Late", true, DisableMode::None, false, 0);
    EXPECT_TRUE(late.Active());
    EXPECT_TRUE(s.menu.Active());
}

TEST(UIManager, CloseWindowsClosesEveryOpenTopLevelWindow) {
    MenuTree s;
    s.OpenAll({"Battle", "Store"});
    s.Manager().CloseWindows(true, 0.5f);
    s.Run(0.5);
    EXPECT_FALSE(s.menu.Active());
    EXPECT_FALSE(s.store.Active());
    EXPECT_FALSE(s.battle.Active());
    EXPECT_EQ(WindowScene::Journal(), (std::vector<std::string>{"close Menu", "close Store"}));
}

TEST(UIManager, WithoutAManagerLookupsFindNothingAndTogglesAreLogged) {
    Testing::LogLines log;
    EXPECT_EQ(UIManager::Instance().GetWindow("Message"), nullptr);
    UIManager::Instance().ToggleWindow("Message", true);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Failed to Toggle Window ID: Message because it doesn't exist!"));
}
