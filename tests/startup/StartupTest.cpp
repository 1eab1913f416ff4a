// Start-up on the fake clock with a fake socket: the splash wait, sign-in without a usable account,
// the failure counter's messages and server announcements, checked on the shipped mobile scene
// through the UI driver.
#include "app/SceneLoader.h"
#include "app/Startup.h"

#include "audio/ui/AudioComponents.h"
#include "locale/ui/LocaleComponents.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/UiDriver.h"
#include "shell/ShellComponents.h"
#include "shell/StartupComponents.h"
#include "shell/UIManager.h"
#include "social/AccountComponents.h"
#include "support/FakeTime.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataDir =
            std::filesystem::temp_directory_path() /
            ("vorlo-startup-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
        Platform::Settings::Instance().Set("dataDir", dataDir.string());
        time = Testing::FakeTime::Install();
        factory = std::make_shared<Testing::FakeSocketFactory>();
        Quarvel::API::API::Instance().SetSocketFactory(factory);
        Quarvel::Language::RegisterLocaleComponents();
        Quarvel::Audio::RegisterAudioComponents();
        Quarvel::UI::RegisterShellComponents();
        Quarvel::UI::RegisterStartupComponents();
        RegisterAccountComponents();
        scene.GetCanvas().SetScreenSize(1080, 2340);
        loader.Install();
        startup.api = "wss://127.0.0.1:9443";
        startup.device = {Quarvel::Scenes::DevicePlatform::Android, 1080, 2340, 420};
        startup.waitTime = 5;
        loop.onFrame = [this](double seconds) { startup.Update(seconds); };
        id = Platform::Log::AddObserver([this](Platform::LogLevel, const std::string& line) {
            if (line.find("Attempting to Load Level: Menu") != std::string::npos) menuLoadAt = now;
        });
    }
    void TearDown() override {
        Platform::Log::RemoveObserver(id);
        std::filesystem::remove_all(dataDir);
    }

    void Frames(double seconds, double frame = 0.1) {
        for (double done = 0; done < seconds - 1e-9; done += frame) {
            time->Advance(std::chrono::milliseconds(static_cast<int>(frame * 1000)));
            now += frame;
            loop.RunFrame(frame);
            if (startup.splashActive && splashAt < 0) splashAt = now;
            if (driver.IsVisible("Loading") && menuAt < 0) menuAt = now;
        }
    }
    // Starts up and runs until the socket was asked for.
    std::shared_ptr<Testing::FakeSocket> StartToSocket() {
        startup.Start();
        Frames(10);
        EXPECT_GT(factory->Count(), 0u) << "start-up never connected";
        return factory->Count() ? factory->Last() : nullptr;
    }
    bool SentAuth() const {
        for (std::size_t i = 0; i < factory->Count(); ++i)
            for (const auto& frame : factory->At(i)->Sent())
                if (frame.find("account/auth") != std::string::npos) return true;
        return false;
    }
    void ExpectStartScreenWithoutAuth();
    std::string MessageHeader() {
        if (!driver.IsVisible("Message")) return "";
        return driver.Text("Message/Panel/Header").value_or("");
    }

    std::filesystem::path dataDir;
    std::shared_ptr<Testing::FakeTime> time;
    std::shared_ptr<Testing::FakeSocketFactory> factory;
    Platform::UiScene scene;
    SceneLoader loader{scene,
                       {{"mobile", "mobile.json"}, {"tablet", "tablet.json"}, {"desktop", "desktop.json"}}};
    Platform::HeadlessRenderer renderer{1080, 2340};
    Platform::FrameLoop loop{scene.GetCanvas(), renderer};
    Platform::UiDriver driver{scene};
    Startup startup;
    double now = 0;
    double splashAt = -1;
    double menuAt = -1;      // the loading screen covers the splash: LoadMenu ran
    double menuLoadAt = -1;  // the menu scene was asked for
    int id = 0;
};

TEST_F(StartupTest, TheSplashWaitCountsFromTheEndOfItsOpeningNotFromLaunch) {
    startup.Start();
    Frames(10);
    ASSERT_GT(splashAt, 0) << "the splash opens once the UI scene is in, a frame after it was asked for";
    ASSERT_GT(menuAt, 0);
    EXPECT_GE(menuAt - splashAt, 5 - 1e-6);
    EXPECT_LT(menuAt - splashAt, 5.1 + 1e-6) << "the first frame at which 5 s have passed";
    EXPECT_GT(menuLoadAt, menuAt) << "the menu scene loads once the loading screen is in";
}

// Each process runs one start-up, so the two unusable accounts are two tests.
TEST_F(StartupTest, AnEmptyTokenSkipsAuthAndOpensTheStartScreen) {
    Player::Instance().database.online.userId = 7;
    Player::Instance().database.online.token = "";
    ExpectStartScreenWithoutAuth();
}

TEST_F(StartupTest, UserIdZeroSkipsAuthAndOpensTheStartScreen) {
    Player::Instance().database.online.userId = 0;
    Player::Instance().database.online.token = "token";
    ExpectStartScreenWithoutAuth();
}

void StartupTest::ExpectStartScreenWithoutAuth() {
    auto socket = StartToSocket();
    ASSERT_TRUE(socket);
    socket->Open();
    Frames(2);
    EXPECT_TRUE(driver.IsVisible("Start"));
    EXPECT_FALSE(driver.IsVisible("Loading"));
    EXPECT_FALSE(SentAuth());
    EXPECT_TRUE(driver.Click("Start/Panel/CreateButton").empty());
    Frames(1);
    EXPECT_TRUE(driver.IsVisible("Create"));
    EXPECT_FALSE(driver.IsVisible("Start")) << "the other windows close";
}

TEST_F(StartupTest, TheFifthFailureSaysReconnectingTheTenthConnectionLostAndAnOpenClosesIt) {
    auto first = StartToSocket();
    ASSERT_TRUE(first);
    auto fail = [&](int times) {
        for (int i = 0; i < times; ++i) {
            factory->Last()->Fail("refused");
            Frames(3.5);
        }
    };
    fail(4);
    EXPECT_EQ(MessageHeader(), "");
    fail(1);
    EXPECT_EQ(MessageHeader(), "Reconnecting...");
    factory->Last()->Open();
    Frames(2);
    EXPECT_EQ(startup.failAttempts, 0);
    EXPECT_FALSE(driver.IsVisible("Message"));

    fail(9);
    EXPECT_EQ(MessageHeader(), "Reconnecting...") << "the count started again after the open";
    fail(1);
    EXPECT_EQ(MessageHeader(), "Connection Lost");
    bool quit = false;
    startup.quit = [&] { quit = true; };
    EXPECT_TRUE(driver.Click("Message/Panel/Buttons/Okay").empty());
    EXPECT_TRUE(quit);
}

TEST_F(StartupTest, ABannedAccountIsToldSoAndAServerMessageReplacesThatMessage) {
    Player::Instance().database.online.userId = 5;
    Player::Instance().database.online.token = "secret";
    auto socket = StartToSocket();
    ASSERT_TRUE(socket);
    socket->Open();
    Frames(1);
    ASSERT_TRUE(SentAuth());
    int authId = -1;
    for (const auto& frame : socket->Sent()) {
        if (frame.find("account/auth") != std::string::npos)
            authId = nlohmann::json::parse(frame).value("id", -1);
    }
    socket->Receive(fmt::format(R"({{"id": {}, "error": "account/banned"}})", authId));
    Frames(2);
    EXPECT_EQ(MessageHeader(), "Banned");
    EXPECT_TRUE(driver.IsVisible("Loading")) << "the loading screen stays under the message";
    EXPECT_FALSE(driver.IsVisible("Start"));

    socket->Receive(R"({"type": "server/message", "data": {"message": "Maintenance at noon"}})");
    Frames(2);
    EXPECT_EQ(MessageHeader(), "Server Message");
    EXPECT_EQ(driver.Text("Message/Panel/Content"), "Maintenance at noon");
}

}  // namespace
