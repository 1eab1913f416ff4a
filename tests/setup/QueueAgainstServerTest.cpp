// The setup windows against a real development server (--fast, bots fill the seats): a signed-in
// player opens a mode window, queues, waits in the queue window with the real count poll and is put
// into a match; and a category game found through the featured category, its picture fetched over
// real HTTPS. The windows are opened the way the main menu opens them, through the window manager.
#include "SetupFixture.h"

#include "match/TriviaManager.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "setup/CategoryWindow.h"
#include "setup/SetupComponents.h"
#include "support/ServerProcess.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <optional>

namespace {

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;

// Runs the setup windows against a live server process, so the requests, confirmations and pushes
// are real. SetUp starts the server, points the settings at it, connects, creates an account and
// waits for its profile; the tests then act through the windows. Game time comes from a fake clock
// while network replies take real time, and FramesUntil joins the two by running frames until a
// condition holds. The "game/started" push is kept in started, where the tests look for the match.
class QueueAgainstServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the connection and the profile being there.
        ASSERT_TRUE(server.Start()) << "the development server did not start";
        auto& settings = Platform::Settings::Instance();
        // The data folder, certificate file and image port are set before the connection is made
        // and before a picture is requested, since the server picks its own certificate and port.
        settings.Set("dataDir", folder.Path());
        settings.Set("caFile", server.CaFile());
        settings.Set("imagePort", server.ImagePort());
        Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
        Quarvel::UI::UIManager::Instance();
        RegisterSetupComponents();
        for (const char* file :
             {"Message.json", "Battle.json", "Category.json", "CategoryGame.json", "Queue.json"})
            scene.LoadShipped(file);

        auto& api = Quarvel::API::API::Instance();
        api.SetSocketFactory(std::make_shared<Platform::BeastWebSocketFactory>());
        api.Connect(server.Uri(), true);
        ASSERT_TRUE(FramesUntil([&] { return api.IsConnected(); }));
        const auto created = Request("account/create", {{"handle", "Quizzer"}});
        ASSERT_TRUE(created && !created->isError) << (created ? created->raw : "no reply");
        const auto userId = DataReader::Int64(DataReader::Data(*created), "userId");
        ASSERT_TRUE(userId);
        // The user id is stored before the profile is requested, so the profile that arrives can
        // be recognised as the local player's.
        Player::Instance().database.online.userId = static_cast<std::uint32_t>(*userId);
        ProfileManager::Instance().GetProfile(*userId, nullptr, true, true);
        ASSERT_TRUE(FramesUntil([] { return ProfileManager::Instance().LocalProfile() != nullptr; }));

        // The handler is registered before a test can queue, so a match that starts quickly is not
        // missed.
        Quarvel::API::API::Instance().RegisterHandler(
            "game/started", [this](const APIResponse& push) { started = DataReader::Data(push); });
    }
    void TearDown() override { Platform::SecretStore::SetInstance(nullptr); }

    // Frames of a 60th of a second on the fake clock, with real time between them for the server's
    // frames to come back, until done() holds (or 20 s of real time pass).
    bool FramesUntil(const std::function<bool()>& done) {
        // The limit is real time, while the frames advance the fake clock. A pass adds 1/64 s
        // (about 15.6 ms) of game time and sleeps 2 ms, so game time can run nearly eight times as
        // fast as real time. The condition is checked after a frame, so at least one frame runs
        // even if it already holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            scene.Run(1.0 / 64, 1.0 / 64);
            if (done()) return true;
            timespec pause{0, 2'000'000};
            nanosleep(&pause, nullptr);
        }
        return false;
    }
    std::optional<APIResponse> Request(const std::string& type, nlohmann::ordered_json data) {
        // The reply arrives in a callback while FramesUntil runs frames. If none comes within the
        // limit the result is empty, which callers must check before reading it.
        std::optional<APIResponse> reply;
        APIMessage(type, std::move(data)).Send([&](const APIResponse& response) { reply = response; });
        FramesUntil([&] { return reply.has_value(); });
        return reply;
    }
    bool IsOpen(const std::string& id) {
        auto* window = scene.Manager().GetWindow(id);
        return window && window->Active();
    }
    static std::shared_ptr<Profile> Local() { return ProfileManager::Instance().LocalProfile(); }

    // Members are destroyed in reverse order, so the scene goes first, then the folder, and the
    // server process last.
    Testing::ServerProcess server{"", "--fast"};
    Testing::TempFolder folder;
    Testing::WindowScene scene;
    std::optional<nlohmann::ordered_json> started;
};

TEST_F(QueueAgainstServer, ABattleQueueTakesATicketShowsTheWaitingPlayersAndEndsInAMatch) {
    // The later checks count from this value: one game costs one ticket, so 5 must become 4 on
    // confirmation.
    ASSERT_EQ(Local()->tickets, 5);
    scene.Manager().ToggleWindow("Battle", true, Quarvel::UI::DisableMode::None, true, 0.5f);
    ASSERT_TRUE(FramesUntil([&] { return scene.driver.IsVisible("Battle/Panel/Play"); }));
    EXPECT_EQ(scene.driver.Text("Battle/Panel/Cost"), "You have 5 tickets \u2022 one per game");
    ASSERT_EQ(scene.driver.Click("Battle/Panel/Play"), "");

    ASSERT_TRUE(FramesUntil([&] { return IsOpen("Queue"); })) << "the server confirmed the queue";
    EXPECT_EQ(Local()->tickets, 4) << "the confirmation's ticket count is the profile's";
    // The ring's text comes from a later poll, not from the queue confirmation, so it needs its
    // own wait.
    EXPECT_TRUE(FramesUntil([&] { return scene.driver.Text("Queue/Panel/Ring/Count") == "1"; }))
        << "the count poll shows the player waiting";
    ASSERT_TRUE(FramesUntil([&] { return started.has_value(); }))
        << "bots fill the seats and the match starts";
    EXPECT_EQ(DataReader::Int32(*started, "mode"), 1);
}

TEST_F(QueueAgainstServer, TheFeaturedCategoryIsListedFirstWithItsPictureAndQueuesForItsCategory) {
    // The categories load in the background from here, and the window is opened after they have
    // arrived so that its list can be filled.
    TriviaManager::Instance();
    ASSERT_TRUE(FramesUntil([] { return !TriviaManager::Instance().categories.empty(); }));
    scene.Manager().ToggleWindow("Category", true, Quarvel::UI::DisableMode::None, true, 0.5f);
    auto& list = *scene.Manager().GetWindow<CategoryWindow>("Category");
    ASSERT_TRUE(FramesUntil([&] { return !list.entries.empty(); }));
    const auto featured = TriviaManager::Instance().featuredCategory;
    ASSERT_TRUE(featured) << "the server features a category";
    auto* first = list.entries.front().Get();
    EXPECT_EQ(first->category->id, featured->id);
    // The entry is listed before its picture is there, so the picture is waited for separately.
    EXPECT_TRUE(FramesUntil([&] { return first->image->picture != nullptr; }))
        << "its picture came over HTTPS";

    // List entries are named after their category's id, so a featured category with id 3 would be
    // found at Entry3.
    ASSERT_EQ(scene.driver.Click(fmt::format("Category/Panel/List/Content/Entry{}", featured->id)), "");
    ASSERT_TRUE(FramesUntil([&] { return scene.driver.IsVisible("CategoryGame/Panel/Play/Random"); }))
        << "the featured category is open to every player";
    ASSERT_EQ(scene.driver.Click("CategoryGame/Panel/Play/Random"), "");
    ASSERT_TRUE(FramesUntil([&] { return IsOpen("Queue"); }));
    ASSERT_TRUE(FramesUntil([&] { return started.has_value(); }));
    EXPECT_EQ(DataReader::Int32(*started, "mode"), 4);
    // The match must carry the category that was tapped; the mode alone would also fit a game in
    // another category.
    EXPECT_EQ(DataReader::Int32(*started, "category"), featured->id);
}

}  // namespace
