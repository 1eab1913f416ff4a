// From the queue into the match, in the whole shipped phone scene against a real development server
// (--fast): the match controller takes the server's "game/started", the match-found notice replaces
// the queue and the mode window, and the pre-game follows.
#include "app/GameComponents.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "match/GameManager.h"
#include "match/TriviaManager.h"
#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "persist/Player.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/storage/MemorySecretStore.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiScene.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "storage/TempFolder.h"
#include "support/FakeTime.h"
#include "support/ServerProcess.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>

namespace {

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::UIManager;

// Follows one player from the Battle window through the queue into the pre-game, using the full
// phone scene and a live server. The set-up order matters: settings and components come before the
// scene, the connection before the account, and the account before its profile. The game manager
// must exist before the player queues, because it handles the push that starts the match. From
// then on the test sends nothing itself and waits for the windows to change, with framesUntil
// moving game time forward while real network replies come in.
TEST(QueueToMatch, TheMatchFoundNoticeReplacesTheQueueAndThePreGameFollows) {
    Testing::ServerProcess server{"", "--fast"};
    ASSERT_TRUE(server.Start());
    Testing::TempFolder folder;
    auto time = Testing::FakeTime::Install();
    auto& settings = Platform::Settings::Instance();
    settings.Set("dataDir", folder.Path());
    settings.Set("caFile", server.CaFile());
    settings.Set("imagePort", server.ImagePort());
    Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
    RegisterGameComponents();

    Platform::UiScene scene;
    scene.GetCanvas().SetScreenSize(1080, 2340);
    // The components are registered above because loading the layout creates the windows from
    // them. The loader's own errors are printed if the scene is rejected.
    ASSERT_TRUE(scene.Load(Platform::Paths::Asset("ui/scenes/mobile.json")))
        << fmt::format("{}", fmt::join(scene.Errors(), "\n"));
    Platform::HeadlessRenderer renderer(1080, 2340);
    Platform::FrameLoop loop(scene.GetCanvas(), renderer);
    Platform::UiDriver driver(scene);
    const auto framesUntil = [&](const std::function<bool()>& done) {
        // The deadline uses real time, since the server doesn't follow the fake clock. After 20
        // seconds the wait gives up and returns false, which the calling check reports.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // The clock, the frame and both audio managers move by the same 16 ms, so timers,
            // fades and sounds stay in step. The audio managers are updated here by hand, after
            // the frame.
            time->Advance(std::chrono::milliseconds(16));
            loop.RunFrame(0.016);
            Quarvel::Audio::Sounds::SoundManager::Instance().Update(0.016);
            Quarvel::Audio::Music::MusicManager::Instance().Update(0.016);
            if (done()) return true;
            // The 2 ms pause gives the server and the network time to work; without it the loop
            // would use up game time long before a reply could arrive.
            timespec pause{0, 2'000'000};
            nanosleep(&pause, nullptr);
        }
        return false;
    };
    const auto isOpen = [](const char* id) {
        auto* window = UIManager::Instance().GetWindow(id);
        return window && window->Active();
    };

    auto& api = Quarvel::API::API::Instance();
    api.SetSocketFactory(std::make_shared<Platform::BeastWebSocketFactory>());
    api.Connect(server.Uri(), true);
    ASSERT_TRUE(framesUntil([&] { return api.IsConnected(); }));
    std::optional<APIResponse> created;
    APIMessage("account/create", {{"handle", "Finder"}}).Send([&](const APIResponse& reply) {
        created = reply;
    });
    ASSERT_TRUE(framesUntil([&] { return created.has_value(); }));
    const auto userId = DataReader::Int64(DataReader::Data(*created), "userId");
    // An error reply carries no user id, so this one check covers a refused account too, and the
    // raw reply is printed to show why.
    ASSERT_TRUE(userId) << created->raw;
    Player::Instance().database.online.userId = static_cast<std::uint32_t>(*userId);
    ProfileManager::Instance().GetProfile(*userId, nullptr, true, true);
    ASSERT_TRUE(framesUntil([] { return ProfileManager::Instance().LocalProfile() != nullptr; }));
    TriviaManager::Instance();
    Trivia::GameManager::Instance();  // as start-up makes it: it takes the match pushes

    // As the main menu opens a mode: in its own place.
    UIManager::Instance().ToggleWindow("Battle", true, Quarvel::UI::DisableMode::Others, true, 0.5f);
    // Being open is not enough for a tap: the window fades in over half a second, so the test
    // waits until the button can be seen.
    ASSERT_TRUE(framesUntil([&] { return driver.IsVisible("Battle/Panel/Play"); }));
    ASSERT_EQ(driver.Click("Battle/Panel/Play"), "");
    ASSERT_TRUE(framesUntil([&] { return isOpen("Queue"); }));

    ASSERT_TRUE(framesUntil([&] { return isOpen("QueueFound"); })) << "the bots filled the seats";
    // The notice and the match state come from the same push, so by the time the notice is open
    // the manager must already hold the game.
    EXPECT_TRUE(Trivia::GameManager::Instance().HasGame());
    // Both windows are checked in the same frame, as it isn't enough for one to close while the
    // other stays beneath the notice.
    EXPECT_TRUE(framesUntil([&] { return !isOpen("Queue") && !isOpen("Battle"); }))
        << "the notice replaces the queue and the mode window";
    EXPECT_TRUE(framesUntil([&] { return isOpen("GamePreGame"); })) << "the pre-game follows";
    Platform::SecretStore::SetInstance(nullptr);
}

}  // namespace
