// Tests of the options screen: the volume sliders apply at once and reach the save file once, when the
// screen closes; logout signs the device out whatever the server says and returns to the start screen.
#include "social/MenuFixture.h"

#include "persist/Player.h"
#include "platform/tween/TweenScheduler.h"

#include <fstream>

using Quarvel::UI::DisableMode;
using Testing::MenuFixture;

namespace {

// Builds an options window by hand in the menu fixture's scene, opens it through the window
// manager and works it by setting slider values or calling its toggle and logout methods. Run then
// moves the fake clock so that frame-driven changes and replies take effect. Results are read from
// the audio managers and the tween scheduler, which are shared singletons, and from Player's save
// file, parsed again from disk. Starting values are therefore put into Player before the screen
// opens.
class Options : public MenuFixture {
  protected:
    // The base must run first, because it creates the scene that the window is added to.
    void SetUp() override {
        MenuFixture::SetUp();
        options = &scene->Add<OptionsWindow>("Options");
        Platform::Node& root = options->GetNode();
        // Each entry pairs a node name with the address of a window field, so assigning through
        // ref fills the field itself. The first entry spells out std::pair because the braced ones
        // after it take their type from it.
        for (auto [name, ref] :
             {std::pair{"Music", &options->musicSlider}, {"Sound", &options->soundSlider}}) {
            Platform::Node& node = root.CreateChild(name);
            *ref = node.AddComponent<Platform::Slider>();
        }
        for (auto [name, ref] : {std::pair{"Version", &options->versionLabel},
                                 {"Build", &options->buildLabel},
                                 {"Runtime", &options->runtimeLabel}}) {
            *ref = root.CreateChild(name).AddComponent<Platform::Label>();
        }
        start = &scene->Add("Start");
    }

    // Optional part of the screen: the volume and logout tests leave these two fields unset, so
    // the window has to work without them.
    void AddMotionSwitch() {
        Platform::Node& row = options->GetNode().CreateChild("Motion");
        options->motionButton = row.AddComponent<Platform::Button>();
        options->motionState = row.CreateChild("State").AddComponent<Platform::Label>();
    }

    // A file that cannot be opened gives an empty string, which makes the JSON parse in the caller
    // throw.
    std::string SaveFileText() const {
        std::ifstream in(Player::Instance().setPath);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    OptionsWindow* options = nullptr;
    Quarvel::UI::Window* start = nullptr;
};

}  // namespace

TEST_F(Options, VolumesApplyAtOnceAndAreSavedOnceWhenTheScreenCloses) {
    Player::Instance().database.musicVolume = 0.8f;
    Player::Instance().database.soundVolume = 0.6f;
    scene->Manager().ToggleWindow("Options", true, DisableMode::None, true, 0.5f);
    // Eight frames of 0.125 s.
    Run(1.0);
    EXPECT_FLOAT_EQ(options->musicSlider->Value(), 0.8f);
    EXPECT_FLOAT_EQ(options->soundSlider->Value(), 0.6f);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(options->versionLabel->text.rfind("Version ", 0), 0u);

    // Both baselines are taken after opening, so saves and clicks made by opening do not count.
    const int savesBefore = log.Count("Saving SaveData");
    const int clicksBefore =
        clipLoads["ui_click_1.ogg"] + clipLoads["ui_click_2.ogg"] + clipLoads["ui_click_3.ogg"];
    options->musicSlider->SetValue(0.25f);
    options->soundSlider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(Quarvel::Audio::Music::MusicManager::Instance().Volume(), 0.25f);
    EXPECT_FLOAT_EQ(Quarvel::Audio::Sounds::SoundManager::Instance().Volume(), 0.4f);
    // Two sliders moved but one click is expected. The sum is compared because the click may come
    // from any of the three files.
    EXPECT_EQ(clipLoads["ui_click_1.ogg"] + clipLoads["ui_click_2.ogg"] + clipLoads["ui_click_3.ogg"],
              clicksBefore + 1)
        << "the new level is heard";
    EXPECT_EQ(log.Count("Saving SaveData"), savesBefore) << "not before the screen closes";

    // This close needs frames to finish, unlike the reduced-motion one in the next test.
    options->CloseWindow();
    Run(1.0);
    EXPECT_FALSE(options->Active());
    EXPECT_EQ(log.Count("Saving SaveData"), savesBefore + 1);
    const auto saved = nlohmann::json::parse(SaveFileText());
    EXPECT_FLOAT_EQ(saved["musicVolume"].get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(saved["soundVolume"].get<float>(), 0.4f);
}

TEST_F(Options, ReduceMotionSwitchesTheWholeClientAndIsSavedOnClose) {
    AddMotionSwitch();
    scene->Manager().ToggleWindow("Options", true, DisableMode::None, true, 0.5f);
    Run(1.0);
    auto& scheduler = Platform::TweenScheduler::Instance();
    ASSERT_FALSE(scheduler.ReduceMotion());
    EXPECT_EQ(options->motionState->text, "Off");

    options->ToggleReduceMotion();
    EXPECT_TRUE(scheduler.ReduceMotion());
    EXPECT_EQ(options->motionState->text, "On");
    options->CloseWindow();  // a cut now: closed before any frame passes
    EXPECT_FALSE(options->Active());
    EXPECT_TRUE(nlohmann::json::parse(SaveFileText())["reduceMotion"].get<bool>());

    // The toggle also works on the closed window, and changes the record in memory at once.
    options->ToggleReduceMotion();
    EXPECT_FALSE(scheduler.ReduceMotion());
    EXPECT_FALSE(Player::Instance().database.reduceMotion);
}

TEST_F(Options, ReduceMotionSwitchTurnsOverWhatTheDesktopOrTheFlagSetAndMarksThePlayersChoice) {
    AddMotionSwitch();
    auto& scheduler = Platform::TweenScheduler::Instance();
    auto& database = Player::Instance().database;
    ASSERT_FALSE(database.reduceMotionChosen);
    scheduler.SetReduceMotion(true);  // not the player's doing: the saved value is still off
    scene->Manager().ToggleWindow("Options", true, DisableMode::None, true, 0.5f);
    Run(1.0);
    EXPECT_EQ(options->motionState->text, "On");

    // The scheduler is on while the saved value is off. Inverting the saved value would give on
    // and change nothing visible, so the toggle has to invert the scheduler's state.
    options->ToggleReduceMotion();
    EXPECT_FALSE(scheduler.ReduceMotion()) << "one tap turns off what the player sees";
    EXPECT_EQ(options->motionState->text, "Off");
    EXPECT_FALSE(database.reduceMotion);
    // The saved value is off both before and after the tap, so only this mark shows that the
    // player decided.
    EXPECT_TRUE(database.reduceMotionChosen);
    ASSERT_TRUE(Player::Instance().Save());
    const auto saved = nlohmann::json::parse(SaveFileText());
    EXPECT_FALSE(saved["reduceMotion"].get<bool>());
    EXPECT_TRUE(saved["reduceMotionChosen"].get<bool>());
}

TEST_F(Options, ReduceMotionSwitchFollowsTheDesktopsAnswerArrivingWhileTheScreenIsOpen) {
    AddMotionSwitch();
    scene->Manager().ToggleWindow("Options", true, DisableMode::None, true, 0.5f);
    Run(1.0);
    ASSERT_EQ(options->motionState->text, "Off");

    // What start-up posts to the main thread when the desktop's preference has been read.
    Platform::TweenScheduler::Instance().SetReduceMotion(true);
    // Run steps whole frames, so 0.1 s becomes one frame of 0.125 s, and the label must catch up
    // within it.
    Run(0.1);
    EXPECT_EQ(options->motionState->text, "On");
    EXPECT_FALSE(Player::Instance().database.reduceMotionChosen) << "the desktop chose, not the player";
}

TEST_F(Options, LogoutSignsOutWhateverTheServerSaysAndOpensTheStartScreen) {
    for (const nlohmann::json& reply :
         {nlohmann::json{{"type", "account/loggedout"}}, nlohmann::json{{"error", "server/error"}}}) {
        SCOPED_TRACE(reply.dump());
        auto& account = Player::Instance().database.online;
        // Set again on each pass, because the pass before signed the account out.
        account = {"Ada", static_cast<std::uint32_t>(LocalId), "token-7"};
        // Puts a nonzero user id on disk, so the 0 read later must come from the logout's own
        // save.
        ASSERT_TRUE(Player::Instance().Save());
        scene->Manager().ToggleWindow("Options", true, DisableMode::None, false, 0);
        Run(0.25);

        options->Logout();
        options->Logout();  // a second tap while the first is under way sends nothing more
        EXPECT_TRUE(account.loggedIn()) << "not before the reply";
        ReplyTo("account/logout", reply);
        Run(1.0);
        EXPECT_FALSE(account.loggedIn());
        EXPECT_EQ(nlohmann::json::parse(SaveFileText())["online"]["userId"], 0);
        EXPECT_TRUE(start->Active());
        EXPECT_FALSE(options->Active());
    }
    // Two passes with two taps each make four calls but two requests.
    EXPECT_EQ(SentOfType("account/logout").size(), 2u);
}
