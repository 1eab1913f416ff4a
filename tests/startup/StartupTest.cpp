// Start-up on the fake clock with a fake socket: the splash wait, sign-in without a usable account,
// the failure counter's messages and server announcements, checked on the shipped mobile scene
// through the UI driver.
#include "app/GameComponents.h"
#include "app/SceneLoader.h"
#include "app/Startup.h"

#include "http/FakeHttpsClient.h"
#include "http/TestPicture.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpsClient.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDriver.h"
#include "shell/UIManager.h"
#include "support/FakeTime.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace {

// Runs the real start-up object against a fake clock, fake sockets and a headless renderer, so
// minutes of waiting and retrying pass in a few loops. A test calls Start, then moves time with
// Frames, which advances the clock and runs one UI frame per step; the loop's onFrame passes each
// step on to Update. The test plays the server through the sockets the factory handed out, opening
// them, failing them or feeding them replies, and reads the result from the scene through the
// driver. Moments worth comparing are stamped in fake seconds as the frames go by.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder carries the test's name, so tests running side by side in separate processes
        // do not share it. It is emptied first because a run that was aborted never reached
        // TearDown.
        dataDir =
            std::filesystem::temp_directory_path() /
            ("vorlo-startup-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
        Platform::Settings::Instance().Set("dataDir", dataDir.string());
        time = Testing::FakeTime::Install();
        factory = std::make_shared<Testing::FakeSocketFactory>();
        // Must happen before Start: from here on a connection attempt yields a fake socket the
        // test can count and drive.
        Quarvel::API::API::Instance().SetSocketFactory(factory);
        RegisterGameComponents();
        scene.GetCanvas().SetScreenSize(1080, 2340);
        loader.Install();
        startup.api = "wss://127.0.0.1:9443";
        startup.device = {Quarvel::Scenes::DevicePlatform::Android, 1080, 2340, 420};
        // The splash test measures this wait, and the 10 s that StartToSocket runs must stay
        // longer than it.
        startup.waitTime = 5;
        loop.onFrame = [this](double seconds) { startup.Update(seconds); };
        // The log line is how the fixture learns that the menu scene was asked for. If its wording
        // changes, menuLoadAt stays at -1 and the splash test fails.
        id = Platform::Log::AddObserver([this](Platform::LogLevel, const std::string& line) {
            if (line.find("Attempting to Load Level: Menu") != std::string::npos) menuLoadAt = now;
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to go before the fixture is destroyed.
        Platform::Log::RemoveObserver(id);
        std::filesystem::remove_all(dataDir);
    }

    void Frames(double seconds, double frame = 0.1) {
        // The small slack absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, so
        // without it Frames(1) would run an eleventh frame.
        for (double done = 0; done < seconds - 1e-9; done += frame) {
            // Clock and counter move before the frame runs, so whatever the frame does is stamped
            // with the time at its end. The clock takes whole milliseconds; a frame length with a
            // fraction of one would let it fall behind now.
            time->Advance(std::chrono::milliseconds(static_cast<int>(frame * 1000)));
            now += frame;
            loop.RunFrame(frame);
            // Just the first sighting is kept; -1 means not seen yet.
            if (startup.splashActive && splashAt < 0) splashAt = now;
            if (driver.IsVisible("Loading") && menuAt < 0) menuAt = now;
        }
    }
    // Starts up and runs until the socket was asked for.
    std::shared_ptr<Testing::FakeSocket> StartToSocket() {
        startup.Start();
        Frames(10);
        // An ASSERT cannot be used in a function that returns a value, so a missing socket is
        // reported here and handed back as null, and callers assert on it.
        EXPECT_GT(factory->Count(), 0u) << "start-up never connected";
        return factory->Count() ? factory->Last() : nullptr;
    }
    bool SentAuth() const {
        // Looks through all the sockets so far, not just the current one, since an earlier attempt
        // could have carried the request.
        for (std::size_t i = 0; i < factory->Count(); ++i)
            for (const auto& frame : factory->At(i)->Sent())
                if (frame.find("account/auth") != std::string::npos) return true;
        return false;
    }
    // The last request of this type on the socket, as the server got it; null when there is none.
    static nlohmann::json LastRequest(const Testing::FakeSocket& socket, const std::string& type) {
        nlohmann::json found;
        for (const auto& frame : socket.Sent()) {
            // With exceptions turned off, a frame that is not JSON parses to a discarded value,
            // which is no object and is skipped.
            auto message = nlohmann::json::parse(frame, nullptr, false);
            if (message.is_object() && message.value("type", "") == type) found = message;
        }
        return found;
    }
    // Answers the last request of this type with the given members (type, data or error).
    void Answer(Testing::FakeSocket& socket, const std::string& request, nlohmann::json reply) {
        const auto sent = LastRequest(socket, request);
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(sent.is_object()) << "no " << request << " was sent";
        // The reply takes over the request's id, which ties it to that request; the table rows and
        // callers therefore leave the id out.
        reply["id"] = sent["id"];
        socket.Receive(reply.dump());
        Frames(1);
    }
    // A stored account, connected, with its "account/auth" sent.
    std::shared_ptr<Testing::FakeSocket> ConnectWithAccount() {
        // Both values must be usable, since a zero id or an empty token skips the sign-in. The 5
        // comes back as the accountId that SignedIn expects in "account/load".
        Player::Instance().database.online.userId = 5;
        Player::Instance().database.online.token = "secret";
        auto socket = StartToSocket();
        if (!socket) return nullptr;
        socket->Open();
        Frames(1);
        EXPECT_TRUE(LastRequest(*socket, "account/auth").is_object());
        return socket;
    }
    void ExpectStartScreenWithoutAuth();
    // Fails the current socket and runs frames until the next one is asked for (its back-off).
    void FailAndAwaitRetry() {
        // Counted before the failure, so a retry asked for at once is noticed too. Frames then run
        // one at a time, up to 200 of 0.1 s, and stop as soon as the new socket exists. A socket
        // must already have been asked for, so StartToSocket comes first.
        const std::size_t before = factory->Count();
        factory->Last()->Fail("refused");
        for (int frame = 0; frame < 200 && factory->Count() == before; ++frame) Frames(0.1);
        EXPECT_GT(factory->Count(), before) << "no retry within 20 s";
    }
    std::string MessageHeader() {
        // A hidden window gives the same empty string as a missing header, so tests compare with
        // "" to say that no message is up.
        if (!driver.IsVisible("Message")) return "";
        return driver.Text("Message/Panel/Header").value_or("");
    }

    std::filesystem::path dataDir;
    std::shared_ptr<Testing::FakeTime> time;
    std::shared_ptr<Testing::FakeSocketFactory> factory;
    // Declared ahead of the loader, the loop and the driver, which are built from it; members are
    // initialised in this order and destroyed in reverse. The renderer precedes the loop for the
    // same reason.
    Platform::UiScene scene;
    SceneLoader loader{scene,
                       {{"mobile", "mobile.json"}, {"tablet", "tablet.json"}, {"desktop", "desktop.json"}}};
    Platform::HeadlessRenderer renderer{1080, 2340};
    Platform::FrameLoop loop{scene.GetCanvas(), renderer};
    Platform::UiDriver driver{scene};
    Startup startup;
    // Fake seconds since the fixture was made, summed by Frames; the three stamps below are on
    // this scale.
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
    // A wait counted from launch would fail here: with the splash in at 0.2 s and the wait over at
    // 5.0 s, the difference would be 4.8. The tolerance covers the rounding of summed frames.
    EXPECT_GE(menuAt - splashAt, 5 - 1e-6);
    EXPECT_LT(menuAt - splashAt, 5.1 + 1e-6) << "the first frame at which 5 s have passed";
    EXPECT_GT(menuLoadAt, menuAt) << "the menu scene loads once the loading screen is in";
}

// Each process runs one start-up, so the two unusable accounts are two tests.
TEST_F(StartupTest, AnEmptyTokenSkipsAuthAndOpensTheStartScreen) {
    // The id is a usable one, so the empty token alone must cause the skip; the next test turns
    // this round.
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
    // Means something because the socket is open and twenty frames have passed, time enough for a
    // request to go out.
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
        for (int i = 0; i < times; ++i) FailAndAwaitRetry();
    };
    fail(4);
    EXPECT_EQ(MessageHeader(), "");
    fail(1);
    EXPECT_EQ(MessageHeader(), "Reconnecting...");
    factory->Last()->Open();
    Frames(2);
    EXPECT_EQ(startup.failAttempts, 0);
    EXPECT_FALSE(driver.IsVisible("Message"));

    // Had the open not reset the count, the earlier five failures plus five of these would make
    // ten, and the header would already say the connection is lost.
    fail(9);
    EXPECT_EQ(MessageHeader(), "Reconnecting...") << "the count started again after the open";
    fail(1);
    EXPECT_EQ(MessageHeader(), "Connection Lost");
    bool quit = false;
    startup.quit = [&] { quit = true; };
    EXPECT_TRUE(driver.Click("Message/Panel/Buttons/Okay").empty());
    EXPECT_TRUE(quit);
}

TEST_F(StartupTest, AFailedFirstConnectionStillEndsTheLoadingScreen) {
    auto first = StartToSocket();
    ASSERT_TRUE(first);
    // Two failures stay below the five that bring up a message, so the third socket opens with
    // just the loading screen showing.
    FailAndAwaitRetry();
    FailAndAwaitRetry();
    factory->Last()->Open();
    Frames(2);
    EXPECT_TRUE(driver.IsVisible("Start"));
    EXPECT_FALSE(driver.IsVisible("Loading"));
}

TEST_F(StartupTest, AThirtySecondOutageAtStartSaysReconnectingButNeverConnectionLost) {
    ASSERT_TRUE(StartToSocket());
    const double outageStart = now;
    std::vector<std::string> headers;
    while (now - outageStart < 30) {
        // A pass lasts a whole back-off, so the last one may end somewhat after the 30 s. The
        // header is noted after each retry, which catches a message that came and went between
        // passes.
        FailAndAwaitRetry();
        headers.push_back(MessageHeader());
    }
    EXPECT_EQ(std::count(headers.begin(), headers.end(), "Connection Lost"), 0);
    EXPECT_EQ(MessageHeader(), "Reconnecting...");
    // The first connection is in this count, so it allows at most eleven retries.
    EXPECT_LE(factory->Count(), 12u) << "attempts over 30 s";
    factory->Last()->Open();
    Frames(2);
    EXPECT_FALSE(driver.IsVisible("Message"));
    EXPECT_TRUE(driver.IsVisible("Start"));
}

// The refusals of "account/auth" other than a ban, one start-up per process.
struct Refusal {
    const char* name;
    const char* reply;   // the reply's members
    const char* header;  // the message shown, or "" for the start screen
};

// GoogleTest finds this by the parameter's namespace and prints the name in failure output instead
// of the struct's raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// StartupTest already derives from the test base class, so the parameter comes from the interface
// alone; TestWithParam would bring in that base a second time.
class RefusedSignIn : public StartupTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedSignIn, ShowsTheMessageOrTheStartScreen) {
    auto socket = ConnectWithAccount();
    ASSERT_TRUE(socket);
    Answer(*socket, "account/auth", nlohmann::json::parse(GetParam().reply));
    Frames(2);
    const std::string header = GetParam().header;
    EXPECT_EQ(MessageHeader(), header);
    EXPECT_EQ(driver.IsVisible("Start"), header.empty());
    EXPECT_EQ(driver.IsVisible("Loading"), !header.empty()) << "a message keeps the loading screen under it";
    EXPECT_FALSE(driver.IsVisible("MainMenu"));
    EXPECT_FALSE(LastRequest(*socket, "account/load").is_object()) << "no profile is loaded";
}

// The last row carries no error at all: a reply of an unexpected type must be treated as a refusal
// too.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedSignIn,
    ::testing::Values(Refusal{"AlreadyActive", R"({"error": "account/active"})", "Already Logged In"},
                      Refusal{"OtherError", R"({"error": "account/invalid"})", ""},
                      Refusal{"OtherType", R"({"type": "account/created", "data": {}})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Signed in while the match controller still holds a game: the main menu with the profile, then the
// game's current question, unless it is the one already on screen.
struct Resumption {
    const char* name;
    // Compared with question 9, which the test's "game/load" reply names: 8 on screen means the
    // question is played, 9 means it is left alone.
    std::int64_t questionOnScreen;
    bool replays;
};

void PrintTo(const Resumption& resumption, std::ostream* out) {
    *out << resumption.name;
}

class SignedIn : public StartupTest, public ::testing::WithParamInterface<Resumption> {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        // In place before the test starts up, so the avatar's download lands in the fake and waits
        // for the test to answer it.
        Platform::HttpsClient::Set(https);
    }
    void TearDown() override {
        Platform::HttpsClient::Set(nullptr);
        StartupTest::TearDown();
    }
    std::shared_ptr<Testing::FakeHttpsClient> https = std::make_shared<Testing::FakeHttpsClient>();
};

TEST_P(SignedIn, OpensTheMainMenuWithTheProfileAndResumesTheGame) {
    std::vector<std::pair<int, std::int64_t>> played;
    // These hooks stand in for the match controller: it holds game 77, shows the given question,
    // and notes each question it is told to play.
    startup.currentGame = [] { return std::optional<std::int64_t>(77); };
    startup.currentQuestionId = [] { return std::optional<std::int64_t>(GetParam().questionOnScreen); };
    startup.playQuestion = [&](int round, std::int64_t due, const nlohmann::ordered_json&) {
        played.emplace_back(round, due);
    };
    auto socket = ConnectWithAccount();
    ASSERT_TRUE(socket);
    Answer(*socket, "account/auth", {{"type", "account/authorized"}, {"data", {{"registered", false}}}});
    const auto load = LastRequest(*socket, "account/load");
    ASSERT_TRUE(load.is_object());
    EXPECT_EQ(load["data"]["accountId"], 5);
    Answer(*socket, "account/load",
           {{"type", "account/loaded"}, {"data", {{"id", 5}, {"name", "Ada"}, {"onlineFriends", 2}}}});
    // The menu opens at once; the avatar fills in when its download arrives.
    Frames(2);
    EXPECT_TRUE(driver.IsVisible("MainMenu"));
    EXPECT_EQ(driver.Text("MainMenu/TopBar/UserName"), "Ada");
    // Asserted, not just expected, because the download is answered by its index further down.
    ASSERT_EQ(https->requests.size(), 1u) << "the avatar's download";
    const auto* avatar = driver.Find("MainMenu/TopBar/AvatarRing/Avatar");
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(avatar->GetComponent<Platform::Image>(), nullptr);
    EXPECT_EQ(avatar->GetComponent<Platform::Image>()->picture, nullptr);
    https->Succeed(0, Testing::TestPng(4, 4));
    Frames(1);
    EXPECT_NE(avatar->GetComponent<Platform::Image>()->picture, nullptr);
    EXPECT_TRUE(driver.IsVisible("MainMenu/TopBar/Register")) << "the account is not registered";
    EXPECT_FALSE(driver.IsVisible("Start"));
    EXPECT_FALSE(driver.IsVisible("Loading"));

    const auto join = LastRequest(*socket, "game/join");
    ASSERT_TRUE(join.is_object());
    EXPECT_EQ(join["data"]["game"], 77);
    Answer(*socket, "game/join", {{"type", "game/joined"}, {"data", {}}});
    ASSERT_TRUE(LastRequest(*socket, "game/load").is_object());
    // The timer is too large for 32 bits and must reach playQuestion unchanged as the due time,
    // next to round 3.
    Answer(*socket, "game/load",
           {{"type", "game/loaded"},
            {"data", {{"round", 3}, {"timer", 1767225660000}, {"bonus", false}, {"question", {{"id", 9}}}}}});
    Frames(3);
    if (GetParam().replays) {
        EXPECT_EQ(played, (std::vector<std::pair<int, std::int64_t>>{{3, 1767225660000}}));
    } else {
        EXPECT_TRUE(played.empty());
        EXPECT_FALSE(driver.IsVisible("Loading")) << "nothing is reopened";
    }
}

INSTANTIATE_TEST_SUITE_P(Questions, SignedIn,
                         ::testing::Values(Resumption{"AnotherQuestionOnScreen", 8, true},
                                           Resumption{"SameQuestionOnScreen", 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    // The doubled braces are fmt's way of writing literal ones; the single pair takes the id of
    // the request being refused.
    socket->Receive(fmt::format(R"({{"id": {}, "error": "account/banned"}})", authId));
    Frames(2);
    EXPECT_EQ(MessageHeader(), "Banned");
    EXPECT_TRUE(driver.IsVisible("Loading")) << "the loading screen stays under the message";
    EXPECT_FALSE(driver.IsVisible("Start"));

    // Carries no id, as it answers no request: it is recognised by its type and takes over the
    // message window that still says "Banned".
    socket->Receive(R"({"type": "server/message", "data": {"message": "Maintenance at noon"}})");
    Frames(2);
    EXPECT_EQ(MessageHeader(), "Server Message");
    EXPECT_EQ(driver.Text("Message/Panel/Content"), "Maintenance at noon");
}

}  // namespace

TEST_F(StartupTest, ARefusedProfileLoadAfterSignInOpensTheStartScreen) {
    auto socket = ConnectWithAccount();
    ASSERT_TRUE(socket);
    // The sign-in itself succeeds, so what is tested is a refusal one step later, at the profile.
    // It must end on the start screen, not stay on the loading screen.
    Answer(*socket, "account/auth", {{"type", "account/authorized"}, {"data", {{"registered", true}}}});
    Answer(*socket, "account/load", {{"error", "account/invalid"}});
    Frames(2);
    EXPECT_TRUE(driver.IsVisible("Start"));
    EXPECT_FALSE(driver.IsVisible("Loading"));
    EXPECT_FALSE(driver.IsVisible("MainMenu"));
}
