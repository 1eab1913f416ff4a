// Tests of the message box on its shipped layout: the forms and their buttons, replacing the message
// on display, callbacks that show the next message, and a box without its buttons.
#include "WindowScene.h"

#include "shell/MessageWindow.h"

using namespace Quarvel::UI;
using Testing::WindowScene;

namespace {

// Puts a message box on screen through its Show calls, taps its buttons through the driver and
// reads back texts, visible buttons, opacity and active state. Fades advance only while Run steps
// the fake clock, so checks made straight after a call see the state before the next frame. The
// layout has to be loaded before the manager can find the box, which is why node is declared ahead
// of box. The test of a box that cannot be set up uses a plain WindowScene, as it needs a window
// without the shipped panel.
struct MessageScene : WindowScene {
    Platform::Node& node = LoadShipped("Message.json");
    MessageWindow& box = *Manager().GetWindow<MessageWindow>("Message");

    bool Shows(const std::string& part) { return driver.IsVisible("Message/Panel/Buttons/" + part); }
    // A missing text reads as "?", so a wrong path cannot pass for an empty label.
    std::string Text(const std::string& path) { return driver.Text("Message/Panel/" + path).value_or("?"); }
};

}  // namespace

TEST(MessageWindow, EachFormShowsExactlyItsButtonsWithTheirLabels) {
    MessageScene s;
    s.box.ShowStatic("Connecting", "Please wait");
    s.Run(0.125);  // the fade has begun
    EXPECT_TRUE(s.box.Active());
    EXPECT_EQ(s.Text("Header"), "Connecting");
    EXPECT_EQ(s.Text("Content"), "Please wait");
    EXPECT_FALSE(s.Shows("Okay") || s.Shows("Yes") || s.Shows("No"));

    // The box is still open from the static message, so this checks a change of form on a live box
    // as well as the form itself.
    s.box.ShowOkay("Sorry", "That name is taken", "Try again");
    EXPECT_TRUE(s.Shows("Okay"));
    EXPECT_FALSE(s.Shows("Yes") || s.Shows("No"));
    EXPECT_EQ(s.Text("Buttons/Okay"), "Try again");

    // Both callbacks are null and both buttons must still appear: the form decides what is
    // visible, not whether there is something to run.
    s.box.ShowYesNo("Leave team", "Leave your team?", nullptr, "Leave", nullptr, "Stay");
    EXPECT_FALSE(s.Shows("Okay"));
    EXPECT_TRUE(s.Shows("Yes") && s.Shows("No"));
    EXPECT_EQ(s.Text("Buttons/Yes"), "Leave");
    EXPECT_EQ(s.Text("Buttons/No"), "Stay");

    // A static message over a box with buttons hides them and keeps the box open.
    s.Run(0.5);
    s.box.ShowStatic("Leaving", "One moment");
    EXPECT_FALSE(s.Shows("Yes") || s.Shows("No"));
    // One second outlasts the 0.5 s fade, so a close set off by the change of form would have
    // ended by now.
    s.Run(1.0);
    EXPECT_TRUE(s.box.Active());
    EXPECT_EQ(s.box.Opacity(), 1);
}

TEST(MessageWindow, OpensSlidingAndFadingOverHalfASecondAndOnlyWhenClosed) {
    MessageScene s;
    s.box.Show("Welcome", "Your account is ready", "Play");
    EXPECT_TRUE(s.box.lastFadeSet);
    EXPECT_EQ(s.box.lastFadeTime, 0.5f);
    // Read before any frame has run: the panel must already stand at the start of its slide, or it
    // would flash at its resting place first.
    EXPECT_LT(s.node.Find("Panel")->AnchoredPosition().y, -1000);  // coming up from below
    s.Run(0.25);
    // The fade is linear: 0.25 s of 0.5 s gives an opacity of 0.5.
    EXPECT_NEAR(s.box.Opacity(), 0.5f, 1e-4);
    s.Run(0.25);
    EXPECT_EQ(s.node.Find("Panel")->AnchoredPosition(), s.box.defaultPosition);

    // Already open: only the content changes, no second entry.
    s.box.ShowOkay("Welcome", "Changed", "Play");
    EXPECT_EQ(s.box.Opacity(), 1);
    EXPECT_EQ(s.node.Find("Panel")->AnchoredPosition(), s.box.defaultPosition);
}

TEST(MessageWindow, TheOkayButtonRunsOnlyTheLatestCallbackThenCloses) {
    MessageScene s;
    int first = 0, second = 0;
    s.box.ShowOkay(
        "A", "a", [&] { ++first; }, "OK", true);
    // Replaces the first message before it was answered. Its callback must be dropped with it,
    // neither run now nor added to the new one.
    s.box.ShowOkay(
        "B", "b", [&] { ++second; }, "OK", true);
    s.Run(0.5);
    EXPECT_EQ(s.driver.Click("Message/Panel/Buttons/Okay"), "");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A second tap during the fade-out does nothing more.
    s.Run(0.125);
    // The driver's answer is ignored here; whether the tap is refused or just has no effect, the
    // counter must stay at 1.
    s.driver.Click("Message/Panel/Buttons/Okay");
    EXPECT_EQ(second, 1);
    s.Run(0.5);
    EXPECT_FALSE(s.box.Active());
}

TEST(MessageWindow, WithoutAutoCloseTheBoxStaysUntilTheCallbackActs) {
    MessageScene s;
    int taps = 0;
    s.box.ShowOkay(
        "Update", "Tap to retry", [&] { ++taps; }, "Retry", false);
    s.Run(0.5);
    s.driver.Click("Message/Panel/Buttons/Okay");
    // Two taps with no frame between them both count, because without auto-close the first one
    // leaves the box open and its callback in place.
    s.driver.Click("Message/Panel/Buttons/Okay");
    s.Run(1.0);
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(s.box.Active());
    s.box.Close();
    s.Run(0.5);
    EXPECT_FALSE(s.box.Active());
}

TEST(MessageWindow, YesAndNoRunTheirCallbackThenClose) {
    for (const char* button : {"Yes", "No"}) {
        // Each button needs its own scene, since the tap closes the box.
        MessageScene s;
        std::string said;
        s.box.ShowYesNo(
            "Remove", "Remove Ada?", [&] { said += "yes"; }, "Remove", [&] { said += "no"; }, "Keep");
        s.Run(0.5);
        EXPECT_EQ(s.driver.Click(std::string("Message/Panel/Buttons/") + button), "");
        // Building a string makes this compare characters; two plain char pointers would compare
        // addresses.
        EXPECT_EQ(said, button == std::string("Yes") ? "yes" : "no");
        s.Run(0.5);
        EXPECT_FALSE(s.box.Active()) << button;
    }
}

TEST(MessageWindow, AMessageShownByACallbackOrDuringTheFadeOutStaysOnScreen) {
    MessageScene s;
    // The callback shows a new message while the tap on Yes is still being handled. The close that
    // normally follows a tap must not take that message down.
    s.box.ShowYesNo(
        "Buy", "Buy 10 tickets?", [&] { s.box.ShowStatic("Buying", "One moment"); }, "Buy", nullptr,
        "Cancel");
    s.Run(0.5);
    s.driver.Click("Message/Panel/Buttons/Yes");
    s.Run(1.0);
    EXPECT_TRUE(s.box.Active());
    EXPECT_EQ(s.Text("Header"), "Buying");

    // The reply arrives while the box is on its way out: it comes back for the new message.
    s.box.Close();
    s.Run(0.25);
    s.box.ShowOkay("Done", "10 tickets added", "OK");
    s.Run(1.0);
    EXPECT_TRUE(s.box.Active());
    EXPECT_EQ(s.box.Opacity(), 1);
    EXPECT_EQ(s.Text("Header"), "Done");
}

TEST(MessageWindow, AYesNoBoxThatCannotBeSetUpIsLoggedAndNotShown) {
    WindowScene s;
    auto& bare = s.Add<MessageWindow>("Message");
    // Shows that the manager knows the window, so its absence later comes from the missing buttons
    // and not from a failed lookup.
    ASSERT_EQ(s.Manager().GetWindow("Message"), &bare);
    Testing::LogLines log;
    bare.ShowYesNo("Remove", "Remove Ada?", nullptr, "Remove", nullptr, "Keep");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Message window has no yes or no button"));
    EXPECT_FALSE(bare.Active());
}
