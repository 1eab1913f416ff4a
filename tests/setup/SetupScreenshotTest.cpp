// Pictures of the setup windows as a signed-in player sees them (tickets, categories with their
// pictures, a featured countdown, a waiting count), drawn off-screen at phone, tablet and desktop
// sizes into <build>/screenshots/<scene>-setup-<window>.png. They are for looking at; the test fails
// only when a window cannot be drawn or the scene logs an error.
#include "http/FakeHttpsClient.h"
#include "match/TriviaManager.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/SdlRenderer.h"
#include "platform/storage/MemorySecretStore.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/UiScene.h"
#include "setup/CategoryGameWindow.h"
#include "setup/PlayWithFriend.h"
#include "setup/SetupComponents.h"
#include "setup/UtcTime.h"
#include "shell/ShellComponents.h"
#include "shell/StartupComponents.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "storage/TempFolder.h"
#include "support/FakeTime.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using namespace std::chrono_literals;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Draws the setup windows once per device and saves a picture of each. SetupScene cuts the shipped
// scene down to the windows needed, and the test loads it on an off-screen renderer with a fake
// clock, socket and HTTPS client. The local lambdas then do the work: answer feeds server replies,
// pictures feeds images, run advances clock and frames together, and shoot lets a window settle
// before saving it. Replies go to the last request sent, so the order of toggles and answers
// matters.
struct Device {
    const char* scene;
    int width, height;
    bool phoneBars;
};

// GoogleTest finds this overload by argument lookup and prints the scene name for a parameter,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const Device& device, std::ostream* out) {
    *out << device.scene;
}

// Binary mode keeps image bytes from being altered by newline translation. A file that can't be
// opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The shipped scene with only the setup windows and the message box.
std::filesystem::path SetupScene(const Device& device, const std::filesystem::path& folder) {
    // Compared with the stem of each window's file, so an entry whose file is "windows/Queue.json"
    // matches "Queue". The match is exact, including case.
    static const std::set<std::string> ours{"Message",  "Battle",       "Versus", "TimeTrial",
                                            "Category", "CategoryGame", "Queue",  "Events"};
    std::ifstream in(std::string(VORLO_ASSET_DIR) + "/ui/scenes/" + device.scene + ".json");
    auto scene = nlohmann::json::parse(in);
    nlohmann::json windows = nlohmann::json::array();
    for (const auto& window : scene["windows"]) {
        const auto file = std::filesystem::path(window["file"].get<std::string>()).stem().string();
        if (ours.count(file)) windows.push_back(window);
    }
    // Only the window list is replaced; the other settings of the shipped scene stay as they are.
    scene["windows"] = windows;
    const auto path = folder / "scene.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller loads the file.
    std::ofstream(path) << scene.dump();
    return path;
}

class SetupScreenshots : public ::testing::TestWithParam<Device> {};

TEST_P(SetupScreenshots, TheSetupWindowsWithAPlayersData) {
    const Device device = GetParam();
    Testing::TempFolder folder;
    auto time = Testing::FakeTime::Install();
    Platform::Settings::Instance().Set("dataDir", folder.Path());
    Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
    auto https = std::make_shared<Testing::FakeHttpsClient>();
    Platform::HttpsClient::Set(https);
    Quarvel::UI::RegisterShellComponents();
    Quarvel::UI::RegisterStartupComponents();
    RegisterSetupComponents();

    auto renderer = Platform::SdlRenderer::CreateOffscreen(device.width, device.height);
    ASSERT_TRUE(renderer) << "no off-screen surface";
    Platform::FontMetrics::Install(renderer->Metrics());
    std::vector<std::string> errors;
    // The observer holds a reference to the local error list, so it has to be removed before the
    // list goes out of scope.
    const int observer = Platform::Log::AddObserver([&](Platform::LogLevel level, const std::string& line) {
        if (level == Platform::LogLevel::Error) errors.push_back(line);
    });

    Platform::UiScene scene;
    auto& canvas = scene.GetCanvas();
    canvas.SetScreenSize(device.width, device.height);
    if (device.phoneBars) {
        // Leaves room for a status bar and a home bar. On the 2340 high phone that is 93.6 at the
        // top and 46.8 at the bottom, leaving a safe height of 2199.6.
        const float top = static_cast<float>(device.height) * 0.04f,
                    bottom = static_cast<float>(device.height) * 0.02f;
        canvas.SetSafeArea({0, top, static_cast<float>(device.width), device.height - top - bottom});
    }
    ASSERT_TRUE(scene.Load(SetupScene(device, folder.Path()).string(), std::string(VORLO_ASSET_DIR) + "/ui"))
        << fmt::format("{}", fmt::join(scene.Errors(), "\n"));
    Platform::FrameLoop loop(canvas, *renderer);

    auto sockets = std::make_shared<Testing::FakeSocketFactory>();
    auto& api = Quarvel::API::API::Instance();
    api.SetSocketFactory(sockets);
    api.Connect("wss://127.0.0.1:9443", true);
    sockets->Last()->Open();
    // Repeats until a pass handles nothing, because a task that runs may queue another.
    const auto drain = [] {
        while (Platform::MainThreadQueue::Instance().Drain() > 0) {
        }
    };
    drain();
    // Answers the last request with a reply of that type and data.
    const auto answer = [&](const std::string& type, const nlohmann::json& data) {
        // Works on a copy of the sent frames. Trailing heartbeats are dropped from it, since
        // "ping" is neither JSON nor a request with an id to answer.
        auto sent = sockets->Last()->Sent();
        while (!sent.empty() && sent.back() == "ping") sent.pop_back();
        // An ASSERT inside a lambda leaves only the lambda: the failure is recorded, but the test
        // itself goes on.
        ASSERT_FALSE(sent.empty());
        const auto request = nlohmann::json::parse(sent.back());
        sockets->Last()->Receive(
            nlohmann::json({{"id", request["id"]}, {"type", type}, {"data", data}}).dump());
        drain();
    };
    // The fake clock and the frame loop move in equal steps of 50 ms, so timers and animations
    // agree. For example, run(0.1) draws two frames. Each step also answers the heartbeat, whether
    // or not a ping was sent.
    const auto run = [&](double seconds) {
        for (double done = 0; done < seconds; done += 0.05) {
            time->Advance(50ms);
            loop.RunFrame(0.05);
            sockets->Last()->Receive("pong");
        }
    };

    Player::Instance().database.online.userId = 7;
    ProfileManager::Instance().GetProfile(7, nullptr, false, true);
    answer("account/loaded", {{"id", 7}, {"name", "QuizWizard"}, {"tickets", 3}});
    TriviaManager::Instance();
    // This reply borrows the id of the last request on the socket, so nothing else may send a
    // request between the line above and this one.
    answer("game/categories",
           {{"categories",
             {{{"id", 1},
               {"title_en", "Geography"},
               {"desc_en", "Countries, capitals, rivers and the map of the world."}},
              {{"id", 2},
               {"title_en", "History"},
               {"desc_en", "Empires, inventions and the people who made them."}},
              {{"id", 3},
               {"title_en", "Science"},
               {"desc_en", "Atoms, planets, cells and the laws that bind them."}},
              {{"id", 4}, {"title_en", "Sports"}, {"desc_en", "Records, rules and the great games."}},
              {{"id", 5}, {"title_en", "Music"}, {"desc_en", "Composers, bands and instruments."}},
              {{"id", 6}, {"title_en", "Film"}, {"desc_en", "Directors, stars and the silver screen."}}}}});
    auto& trivia = TriviaManager::Instance();
    // Filled in by hand so that the windows drawn before the category/featured reply already have
    // a featured category and a countdown. That reply later names category 2 as well.
    trivia.featuredCategory = trivia.GetCategory(2);
    trivia.featuredExpiration = UtcTime::Now() + 5h + 12min + 30s;
    // Answers the image requests still open, so it can be called again after each window. The size
    // is read afresh on every pass, which also covers requests added while an earlier one is being
    // answered. The file comes from the last part of the URL: one ending in "/2" is served
    // "2.png".
    const auto pictures = [&] {
        for (std::size_t i = 0; i < https->requests.size(); ++i) {
            if (https->requests[i].answered) continue;
            const auto& url = https->requests[i].request.url;
            const auto id = url.substr(url.find_last_of('/') + 1);
            https->Succeed(i, ReadBytes(std::filesystem::path(VORLO_SOURCE_DIR) /
                                        "server/data/images/category" / (id + ".png")));
        }
    };

    run(0.1);
    auto& ui = UIManager::Instance();
    // The two seconds outlast the half-second toggles, so the picture shows the window at rest.
    // The device is part of the file name, as in "mobile-setup-Battle.png", which keeps the runs
    // from overwriting each other.
    const auto shoot = [&](const std::string& name) {
        run(2);
        const auto dir = std::filesystem::path(VORLO_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(renderer->Screenshot(canvas, nullptr,
                                         (dir / fmt::format("{}-setup-{}.png", device.scene, name)).string()))
            << name;
    };
    for (const char* id : {"Battle", "Versus", "TimeTrial", "Events"}) {
        ui.ToggleWindow(id, true, DisableMode::Others, false, 0.5f);
        shoot(id);
    }
    ui.ToggleWindow("Category", true, DisableMode::Others, false, 0.5f);
    // Has to follow the toggle directly: it answers the last request sent, and the image requests
    // come later.
    answer("category/featured", {{"category", 2}, {"expiration", "2026-01-01T05:12:30Z"}});
    // Gives the window two frames to ask for its images before they are served.
    run(0.1);
    pictures();
    shoot("Category");
    // One window is drawn twice, for the featured category 2 and for the ordinary category 5, and
    // each picture gets its own name.
    for (const auto& [name, category] : {std::pair{"CategoryGame", 2}, std::pair{"CategoryGamePlus", 5}}) {
        ui.GetWindow<CategoryGameWindow>("CategoryGame")->Render(trivia.GetCategory(category));
        ui.ToggleWindow("CategoryGame", true, DisableMode::Others, false, 0.5f);
        run(0.1);
        pictures();
        shoot(name);
    }
    // A member of a team of three: Battle waits for the leader, Versus is too large for it.
    auto& team = PlayWithFriend::Team();
    // A copy, not a reference, so it still holds the original hooks after they are replaced below.
    const auto before = team;
    team.teamId = [] { return std::int64_t{12}; };
    team.leader = [] { return false; };
    // Calls back at once with three members, so no server reply is needed for the count.
    team.countMembers = [](std::function<void(std::optional<std::size_t>)> counted) { counted(3); };
    for (const char* id : {"Battle", "Versus"}) {
        ui.ToggleWindow(id, true, DisableMode::Others, false, 0.5f);
        shoot(std::string(id) + "InTeam");
    }
    // The hooks are shared state that outlives this run; left replaced, they would put the next
    // device's player in a team from the start.
    team = before;
    ui.ToggleWindow("Battle", true, DisableMode::Others, false, 0.5f);
    // DisableMode::None leaves Battle open, so the queue is pictured over it.
    ui.ToggleWindow("Queue", true, DisableMode::None, false, 0.5f);
    run(0.1);
    answer("matchmaking/count", {{"count", 7}});
    shoot("Queue");

    Platform::Log::RemoveObserver(observer);
    // Checked at the very end, so an error logged while any of the windows was loaded or drawn
    // fails the run and is listed in the message.
    EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n"));
    Platform::HttpsClient::Set(nullptr);
    Platform::SecretStore::SetInstance(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SetupScreenshots,
                         ::testing::Values(Device{"mobile", 1080, 2340, true},
                                           Device{"tablet", 1536, 2048, true},
                                           Device{"desktop", 1920, 1080, false}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
