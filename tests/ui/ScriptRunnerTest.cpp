// Tests of the UI driver and the script runner, on a loaded scene with frames driven by hand.
#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/UiScene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Platform;

namespace {

// Drives a loaded mobile scene through short text scripts and direct driver calls, then checks the
// end state, the failure text and the side effects. The runner acts on the scene through the
// driver, and its screenshot hook notes names in shots. Run ticks the runner before it advances
// the canvas, tweens, destroyed nodes and layout, so a script line sees the scene as the previous
// pass left it. Members are declared in the order they depend on one another: driver refers to
// scene, and runner to driver.
struct Fixture {
    UiScene scene;
    UiDriver driver{scene};
    TweenScheduler tweens;
    std::vector<std::string> shots;
    ScriptRunner runner{driver, [this](const std::string& name, std::string&) {
                            shots.push_back(name);
                            return true;
                        }};

    Fixture() {
        const std::string fixtures = std::string(VORLO_SOURCE_DIR) + "/tests/ui/fixtures";
        EXPECT_TRUE(scene.Load(fixtures + "/scenes/mobile.json", fixtures));
        scene.GetCanvas().SetScreenSize(540, 960);
        // The Battle button opens Login with a fade, as a window framework would.
        Node* login = scene.Window("Login");
        // This handler and the screenshot hook capture this, so a Fixture must stay where it was
        // built. The tests keep it as a local and never copy or move it.
        scene.Window("MainMenu")->Find("Battle")->GetComponent<Button>()->onClick.Add([this, login] {
            Log::Info("Battle pressed");
            login->SetActive(true);
            auto* group = login->GetComponent<OpacityGroup>();
            // The fade takes 0.5 s, which is 30 passes of Run at 1/60 s. It advances through
            // tweens.Step, so tests that call Tick directly do not move it.
            tweens.To(0.0f, 1.0f, 0.5, [group](const float& a) { group->SetAlpha(a); })
                .SetTimeMode(TimeMode::Real);
        });
    }
    // Runs frames of 1/60 s until the script ends or a minute passed.
    ScriptRunner::State Run(const std::string& script) {
        runner.LoadText(script);
        // Tick sits in the loop condition, so the pass that ends the script does no further frame
        // work. 3600 passes of 1/60 s make the 60 s limit. At that limit the state is still
        // Running, which is neither Passed nor Failed, so a stuck script fails the caller's check.
        for (int frame = 0; frame < 3600 && runner.Tick(1.0 / 60) == ScriptRunner::State::Running; ++frame) {
            scene.GetCanvas().Update(1.0 / 60);
            tweens.Step(1.0 / 60, 1.0 / 60);
            Node::FlushDestroyed();
            scene.GetCanvas().Layout();
        }
        return runner.GetState();
    }
};

}  // namespace

TEST(ScriptRunner, AScriptThatHoldsPasses) {
    Fixture f;
    const auto state = f.Run(R"(# the main menu
timeout 2
wait-window MainMenu
expect-text MainMenu/TopBar/Gems 1,250
expect-hidden Login
expect-hidden MainMenu/Nowhere
type MainMenu/Name Ann Lee
expect-text MainMenu/Name Ann Lee
expect-hidden MainMenu/Name/Hint

click MainMenu/Battle/Text
expect-log Battle pressed
wait-window Login
wait 0.25
screenshot login
)");
    EXPECT_EQ(state, ScriptRunner::State::Passed) << f.runner.Failure();
    // Comparing the whole list also proves that the screenshot line ran once and not on several
    // ticks.
    EXPECT_EQ(f.shots, (std::vector<std::string>{"login"}));
}

TEST(ScriptRunner, TheFirstLineThatDoesNotHoldFailsTheScriptAfterItsTimeout) {
    struct Case {
        std::string script;
        std::string failure;
    };
    const Case cases[] = {
        {"timeout 0.5\nexpect-text MainMenu/TopBar/Gems 99",
         "line 2: expect-text MainMenu/TopBar/Gems 99: text is \"1,250\""},
        {"timeout 0.5\nwait-window Login", "line 2: wait-window Login: window Login is not shown"},
        {"timeout 0.5\nclick MainMenu/Ghost", "line 2: click MainMenu/Ghost: not found"},
        {"timeout 0.2\nexpect-visible Login", "line 2: expect-visible Login: not visible"},
        {"dance MainMenu", "line 1: dance MainMenu: unknown command \"dance\""},
        {"timeout soon", "line 1: timeout soon: expected seconds"},
    };
    for (const auto& c : cases) {
        // A new scene for each script keeps one case from changing what the next one finds.
        Fixture f;
        EXPECT_EQ(f.Run(c.script), ScriptRunner::State::Failed) << c.script;
        EXPECT_TRUE(f.runner.Failure().starts_with(c.failure)) << f.runner.Failure();
    }
}

TEST(ScriptRunner, WaitsCountFrameTimeAndNeverBlock) {
    Fixture f;
    f.runner.LoadText("wait 1\nexpect-visible MainMenu");
    // 59 ticks of 1/60 s add up to about 0.983 s, just short of the wait.
    for (int frame = 0; frame < 59; ++frame) EXPECT_EQ(f.runner.Tick(1.0 / 60), ScriptRunner::State::Running);
    // This longer tick brings the sum to 61/60 s, clear of 1 s by more than any rounding in the
    // additions. Passed comes back from the same call, so the line after the wait runs in the tick
    // that ends it.
    EXPECT_EQ(f.runner.Tick(1.0 / 30), ScriptRunner::State::Passed);
}

TEST(UiDriver, ClicksGoThroughTheHitPathLikeATap) {
    Fixture f;
    f.scene.GetCanvas().Layout();
    Node* battle = f.scene.Window("MainMenu")->Find("Battle");
    // A full-screen panel on top covers the button.
    Node& cover = f.scene.Window("MainMenu")->CreateChild("Cover");
    cover.Stretch();
    cover.AddComponent<Image>();
    // Click returns the problem as text, and an empty string when the tap worked. The cover has an
    // Image and no button, which is enough to stop the tap.
    EXPECT_EQ(f.driver.Click("MainMenu/Battle"), "covered by Canvas/Main/MainSafeArea/MainMenu/Cover");
    // The cover goes first, so that the next answer can come from the button's own state.
    cover.SetActive(false);
    battle->GetComponent<Button>()->SetInteractable(false);
    EXPECT_EQ(f.driver.Click("MainMenu/Battle"), "not interactable");
    // Login is still hidden here, because neither click above got through to Battle's handler.
    EXPECT_EQ(f.driver.Click("Login"), "not visible");
    // The path names the button, but the text comes from the label below it.
    EXPECT_EQ(f.driver.Text("MainMenu/Battle"), "Battle");
}

TEST(UiDriver, ATapPressesWhatAFingerThereWouldHit) {
    // Row holds Inner; each case says which of the two is a button, which can be hit, and what a tap
    // on the path does: pressed names the button that reacts, or a problem is reported and none does.
    struct Case {
        const char* name;
        bool rowButton, rowHit, innerButton, innerHit;
        const char* path;
        std::string problem;
        // Empty when no button may react.
        const char* pressed;
    };
    // In the second case Row is a button that would react, yet the driver reports the problem and
    // leaves it unpressed, because the path asked for Inner. In the fourth Inner is no button, so
    // landing on the button around it counts as success. In the last the tap lands on a child of
    // the named node, which is also accepted.
    const Case cases[] = {
        {"a button that can be hit", true, true, true, true, "MainMenu/Row/Inner", "", "Inner"},
        {"a button that cannot be hit, in a button", true, true, true, false, "MainMenu/Row/Inner",
         "the tap lands on Canvas/Main/MainSafeArea/MainMenu/Row", ""},
        {"a button that cannot be hit, in a panel", false, true, true, false, "MainMenu/Row/Inner",
         "the tap lands on Canvas/Main/MainSafeArea/MainMenu/Row", ""},
        {"a button's label", true, true, false, false, "MainMenu/Row/Inner", "", "Row"},
        {"a button whose centre holds a button", true, true, true, true, "MainMenu/Row", "", "Inner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::string pressed;
        Node& row = f.scene.Window("MainMenu")->CreateChild("Row");
        // Row and Inner both fill their parent, so they share a centre and a tap on either path
        // goes to the same point.
        row.Stretch();
        Node& inner = row.CreateChild("Inner");
        inner.Stretch();
        // Gives a node an Image that can or cannot be hit and, if asked, a button that records the
        // node's name in pressed.
        const auto make = [&pressed](Node& node, bool button, bool hit) {
            node.AddComponent<Image>().raycastTarget = hit;
            if (button) {
                node.AddComponent<Button>().onClick.Add(
                    [&pressed, name = node.Name()] { pressed = std::string(name); });
            }
        };
        make(row, c.rowButton, c.rowHit);
        make(inner, c.innerButton, c.innerHit);
        EXPECT_EQ(f.driver.Click(c.path), c.problem);
        EXPECT_EQ(pressed, c.pressed);
    }
}

TEST(ScriptRunner, TextLinesFindWhatAPersonSees) {
    Fixture f;
    // The process id keeps test processes that run side by side from writing to the same file.
    const auto dump = std::filesystem::temp_directory_path() / ("vorlo-dump-" + std::to_string(::getpid()));
    // Clicking the hint text puts the focus in the Name field. The first Tab moves it to Mail and
    // the second back to Name, where "e" is added to "Ann" and gives "Anne". The search for 1,25
    // succeeds on part of "1,250".
    const auto state = f.Run(R"(timeout 2
click-text Your name
type-focused Ann
wait-text Ann
key Tab
type-focused a@b.c
expect-text MainMenu/Mail a@b.c
key Tab
type-focused e
expect-text MainMenu/Name Anne
expect-text-anywhere 1,25
click-text Battle
expect-log Battle pressed
dump )" + dump.string());
    EXPECT_EQ(state, ScriptRunner::State::Passed) << f.runner.Failure();
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(dump);
    // The match stops at the opening of rect, so it does not depend on where layout puts the
    // button. The button's own text is empty; its label is a separate entry, checked next.
    EXPECT_NE(
        text.str().find(R"({"path":"Canvas/Main/MainSafeArea/MainMenu/Battle","kind":"button","text":"",)"
                        R"("visible":true,"enabled":true,"rect":[)"),
        std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find(
                  R"("path":"Canvas/Main/MainSafeArea/MainMenu/Battle/Text","kind":"label","text":"Battle")"),
              std::string::npos);
    // The hidden Login window is not part of the visible tree.
    EXPECT_EQ(text.str().find("MainMenu/Login"), std::string::npos);
}

TEST(ScriptRunner, TextLinesThatCannotHoldSayWhatIsShown) {
    struct Case {
        std::string script;
        std::string failure;
    };
    // Unlike expect-text-anywhere, wait-text needs the whole text, so 1,25 does not match "1,250".
    // The message still offers that near match.
    const Case cases[] = {
        {"timeout 0.2\nclick-text Ghost",
         R"(line 2: click-text Ghost: no visible "Ghost"; shown: "1,250", "Battle", "Your name", "E-mail")"},
        {"timeout 0.2\nwait-text 1,25",
         R"(line 2: wait-text 1,25: no visible text reads "1,25"; shown: "1,250")"},
        {"timeout 0.2\ntype-focused Ann", "line 2: type-focused Ann: no text input has the focus"},
        {"key Jump", R"(line 1: key Jump: unknown key "Jump")"},
        {"dump", "line 1: dump: expected a file name"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.Run(c.script), ScriptRunner::State::Failed) << c.script;
        // Failure texts are compared by their beginning, so a message may go on after the expected
        // part.
        EXPECT_TRUE(f.runner.Failure().starts_with(c.failure)) << f.runner.Failure();
    }
    // This case needs a button switched off before the script starts, so it stands outside the
    // table.
    Fixture f;
    f.scene.Window("MainMenu")->Find("Battle")->GetComponent<Button>()->SetInteractable(false);
    EXPECT_EQ(f.Run("timeout 0.2\nclick-text Battle"), ScriptRunner::State::Failed);
    EXPECT_TRUE(f.runner.Failure().starts_with(
        R"(line 2: click-text Battle: "Battle" cannot be tapped: not interactable)"))
        << f.runner.Failure();
}

TEST(ScriptRunner, PickFileWaitsForAPickAndAnswersItOnce) {
    Fixture f;
    bool pending = false;
    std::vector<std::string> answers;
    // The hook returns false while no pick is waiting, which makes the runner try the line again
    // on a later tick. Clearing pending means a second call for the same pick would be refused.
    f.runner.SetPickFile([&](const std::string& path) {
        if (!pending) return false;
        pending = false;
        answers.push_back(path);
        return true;
    });
    f.runner.LoadText("pick-file /home/ada/Pictures/cat 1.png\nexpect-visible MainMenu");
    // Half a second of ticks without an answer must neither fail the line nor skip it.
    for (int frame = 0; frame < 30; ++frame) EXPECT_EQ(f.runner.Tick(1.0 / 60), ScriptRunner::State::Running);
    EXPECT_TRUE(answers.empty());
    pending = true;
    f.runner.Tick(1.0 / 60);
    EXPECT_EQ(answers, std::vector<std::string>{"/home/ada/Pictures/cat 1.png"});  // spaces kept
    EXPECT_EQ(f.runner.Tick(1.0 / 60), ScriptRunner::State::Passed);

    Fixture unanswered;
    unanswered.runner.SetPickFile([](const std::string&) { return false; });
    EXPECT_EQ(unanswered.Run("timeout 0.2\npick-file a.png"), ScriptRunner::State::Failed);
    EXPECT_TRUE(
        unanswered.runner.Failure().starts_with("line 2: pick-file a.png: no picture is being picked"))
        << unanswered.runner.Failure();

    // Without a hook the line can never succeed, so the script fails with a message of its own.
    Fixture noHook;
    EXPECT_EQ(noHook.Run("pick-file a.png"), ScriptRunner::State::Failed);
    EXPECT_EQ(noHook.runner.Failure(), "line 1: pick-file a.png: picking files is not available here");
    Fixture noPath;
    // This hook accepts anything, so the failure can only come from the missing path.
    noPath.runner.SetPickFile([](const std::string&) { return true; });
    EXPECT_EQ(noPath.Run("pick-file"), ScriptRunner::State::Failed);
    EXPECT_EQ(noPath.runner.Failure(), "line 1: pick-file: expected a path");
}
