// Pictures of the avatar upload's states, drawn off-screen at phone, tablet and desktop sizes into
// <build>/screenshots/<scene>-avatar-<state>.png: the own profile below level 5 (the button says what
// unlocks it), the prompt while a pick waits (with the desktop's dialog open beside it), and the
// profile while a new avatar is on its way. They are for looking at; the test fails only when a
// window cannot be drawn or the scene logs an error.
#include "app/GameComponents.h"
#include "http/FakeHttpsClient.h"
#include "http/TestPicture.h"
#include "net/API.h"
#include "net/FakeSocketFactory.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/device/GalleryPicker.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/SdlRenderer.h"
#include "platform/storage/MemorySecretStore.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/UiScene.h"
#include "shell/UIManager.h"
#include "social/AvatarUpload.h"
#include "social/PickPictureWindow.h"
#include "social/ProfileManager.h"
#include "social/ProfileScreens.h"
#include "storage/TempFolder.h"
#include "support/FakeTime.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace std::chrono_literals;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Walks the avatar upload through its locked, prompt and uploading states and saves a picture of
// each, once per Device. A Device's scene name picks the shipped scene file and also ends up in
// the picture names and the test name, while its size sets both the canvas and the off-screen
// surface. The fakes go in before a cut-down copy of the scene loads, and the steps then build on
// one another: the own profile must be loaded before the button is pressed, and the upload stays
// unanswered until its picture is taken.
struct Device {
    const char* scene;
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Device& device, std::ostream* out) {
    *out << device.scene;
}

// A picker whose dialog the test pretends is open.
class OpenDialog : public Platform::GalleryPicker {
  public:
    bool ShowsDialog() const override { return true; }
};

// The shipped scene with only the windows drawn here.
std::filesystem::path AvatarScene(const Device& device, const std::filesystem::path& folder) {
    // File stems, compared exactly: a window entry whose file ends in Profile.json is kept as
    // "Profile". A state that needs another window needs its stem here too.
    static const std::set<std::string> ours{"Message", "Profile", "PickPicture"};
    std::ifstream in(std::string(VORLO_ASSET_DIR) + "/ui/scenes/" + device.scene + ".json");
    auto scene = nlohmann::json::parse(in);
    nlohmann::json windows = nlohmann::json::array();
    for (const auto& window : scene["windows"]) {
        if (ours.count(std::filesystem::path(window["file"].get<std::string>()).stem().string()))
            windows.push_back(window);
    }
    scene["windows"] = windows;
    const auto path = folder / "scene.json";
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read as soon as the path is returned.
    std::ofstream(path) << scene.dump();
    return path;
}

class AvatarScreenshots : public ::testing::TestWithParam<Device> {};

TEST_P(AvatarScreenshots, TheUploadsStates) {
    const Device device = GetParam();
    Testing::TempFolder folder;
    auto time = Testing::FakeTime::Install();
    Platform::Settings::Instance().Set("dataDir", folder.Path());
    Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
    auto https = std::make_shared<Testing::FakeHttpsClient>();
    Platform::HttpsClient::Set(https);
    RegisterGameComponents();
    // Runs the task inside the call instead of on another thread, so draining the main-thread
    // queue is enough to get from the chosen file to the upload request.
    AvatarUpload::Instance().SetRunner([](std::function<void()> task) { task(); });

    auto renderer = Platform::SdlRenderer::CreateOffscreen(device.width, device.height);
    ASSERT_TRUE(renderer) << "no off-screen surface";
    Platform::FontMetrics::Install(renderer->Metrics());
    std::vector<std::string> errors;
    // The observer holds a reference to the local errors list, so it has to be removed before that
    // list goes out of scope.
    const int observer = Platform::Log::AddObserver([&](Platform::LogLevel level, const std::string& line) {
        if (level == Platform::LogLevel::Error) errors.push_back(line);
    });

    Platform::UiScene scene;
    auto& canvas = scene.GetCanvas();
    canvas.SetScreenSize(device.width, device.height);
    // The cut-down scene lies in the temporary folder, so the shipped ui folder is passed
    // separately for the window files it still names.
    ASSERT_TRUE(scene.Load(AvatarScene(device, folder.Path()).string(), std::string(VORLO_ASSET_DIR) + "/ui"))
        << fmt::format("{}", fmt::join(scene.Errors(), "\n"));
    Platform::FrameLoop loop(canvas, *renderer);

    auto sockets = std::make_shared<Testing::FakeSocketFactory>();
    auto& api = Quarvel::API::API::Instance();
    api.SetSocketFactory(sockets);
    api.Connect("wss://127.0.0.1:9443", true);
    sockets->Last()->Open();
    // Work that runs may queue more work, so this repeats until a pass finds nothing to do.
    const auto drain = [] {
        while (Platform::MainThreadQueue::Instance().Drain() > 0) {
        }
    };
    drain();
    const auto answer = [&](const nlohmann::json& data) {
        // Works on a copy of the sent frames. Heartbeat pings may have followed the request, so
        // they are taken off the end until the request is last; the reply must carry its id.
        auto sent = sockets->Last()->Sent();
        while (!sent.empty() && sent.back() == "ping") sent.pop_back();
        ASSERT_FALSE(sent.empty());
        const auto request = nlohmann::json::parse(sent.back());
        sockets->Last()->Receive(
            nlohmann::json({{"id", request["id"]}, {"type", "account/loaded"}, {"data", data}}).dump());
        drain();
    };
    // Moves the fake clock and the frame loop by the same 50 ms, so timers and animation agree. A
    // pong with each frame keeps the heartbeat answered.
    const auto run = [&](double seconds) {
        for (double done = 0; done < seconds; done += 0.05) {
            time->Advance(50ms);
            loop.RunFrame(0.05);
            sockets->Last()->Receive("pong");
        }
    };
    const auto shoot = [&](const std::string& name) {
        // About thirty frames pass first, so the change made just before has time to settle on
        // screen. For the mobile scene, "Locked" gives mobile-avatar-Locked.png.
        run(1.5);
        const auto dir = std::filesystem::path(VORLO_BUILD_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(renderer->Screenshot(
            canvas, nullptr, (dir / fmt::format("{}-avatar-{}.png", device.scene, name)).string()))
            << name;
    };
    const auto picture = Testing::TestPng(96, 96);
    // Only downloads are answered here; an upload is a multipart post and stays waiting. Going by
    // index stays valid if an answer adds requests to the list.
    const auto avatars = [&] {
        for (std::size_t i = 0; i < https->requests.size(); ++i)
            if (!https->requests[i].answered &&
                https->requests[i].request.method == Platform::HttpsRequest::Method::Get)
                https->Succeed(i, picture);
        drain();
    };

    Player::Instance().database.online.userId = 7;
    auto& ui = UIManager::Instance();
    auto* profile = ui.GetWindow<ProfileWindow>("Profile");
    ASSERT_TRUE(profile);
    // The two values lie either side of level 5. The first pass takes the locked picture; the
    // second takes none but leaves the button unlocked for the steps below.
    for (const int exp : {1399, 1400}) {
        ProfileManager::Instance().GetProfile(7, nullptr, true, true);
        answer({{"id", 7},
                {"name", "QuizWizard"},
                {"exp", exp},
                {"games", 7},
                {"wins", 3},
                {"totalScore", 1000}});
        profile->LoadProfile(7);
        avatars();
        ui.ToggleWindow("Profile", true, DisableMode::Others, false, 0.5f);
        run(0.1);
        if (exp < 1400) shoot("Locked");
    }

    // Installed before the press, so the prompt opens with a picker that reports an open dialog.
    Platform::GalleryPicker::Set(std::make_shared<OpenDialog>());
    profile->changeAvatarButton->onClick.Invoke();
    shoot("Prompt");
    const std::string file = folder.File("cat.png");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    Platform::GalleryPicker::Instance().Answer(file);
    drain();
    shoot("Uploading");
    ASSERT_FALSE(https->requests.empty());
    // The newest request is the upload. It is answered only now, because an earlier answer would
    // have ended the state that was just drawn.
    https->Succeed(https->requests.size() - 1, {});
    drain();

    Platform::GalleryPicker::Set(nullptr);
    // The runner, like the picker, client and secret store, belongs to a process-wide instance and
    // would otherwise carry over into the next test.
    AvatarUpload::Instance().SetRunner(nullptr);
    Platform::Log::RemoveObserver(observer);
    EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n"));
    Platform::HttpsClient::Set(nullptr);
    Platform::SecretStore::SetInstance(nullptr);
}

// The scene name becomes the end of the test name, as in
// Scenes/AvatarScreenshots.TheUploadsStates/mobile, so it must be unique and hold only characters
// GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Scenes, AvatarScreenshots,
                         ::testing::Values(Device{"mobile", 1080, 2340}, Device{"tablet", 1536, 2048},
                                           Device{"desktop", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
