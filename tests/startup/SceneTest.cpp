// Scene catalogue and loading, the UI scene chosen by the device, and every shipped UI scene loading
// with all of the game's components.
#include "audio/ui/AudioComponents.h"
#include "locale/ui/LocaleComponents.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ui/UiScene.h"
#include "shell/BaseStartup.h"
#include "shell/SceneManager.h"
#include "shell/ShellComponents.h"
#include "shell/StartupComponents.h"
#include "social/AccountComponents.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Quarvel::Scenes;

namespace {

std::vector<std::string> ErrorsWhile(const std::function<void()>& run) {
    std::vector<std::string> lines;
    const int id = Platform::Log::AddObserver([&](Platform::LogLevel level, const std::string& line) {
        if (level == Platform::LogLevel::Error) lines.push_back(line);
    });
    run();
    Platform::Log::RemoveObserver(id);
    return lines;
}

}  // namespace

TEST(DeviceScene, TheDiagonalPicksPhoneOrTabletAndTheDesktopAlwaysItsOwn) {
    struct Case {
        DevicePlatform platform;
        int width, height;
        float dpi;
        const char* scene;
    };
    const Case cases[] = {
        {DevicePlatform::Android, 414, 552, 100, "mobile"},     // exactly 6.9 inches
        {DevicePlatform::Android, 4146, 5528, 1000, "tablet"},  // 6.91 inches
        {DevicePlatform::IPhone, 1170, 2532, 460, "mobile"},
        {DevicePlatform::Desktop, 4146, 5528, 10, "desktop"},
    };
    for (const auto& c : cases) {
        BaseStartup startup;
        startup.device = {c.platform, c.width, c.height, c.dpi};
        EXPECT_EQ(startup.ChooseUIScene(), c.scene) << c.width << "x" << c.height << " at " << c.dpi;
    }
}

TEST(SceneManager, LoadsByNameAndCallsBackOnlyForTheSceneItAskedFor) {
    auto& manager = SceneManager::Instance();
    EXPECT_EQ(ErrorsWhile([&] { manager.LoadLevel("Menu"); }),
              std::vector<std::string>{"SceneList was null"});

    SceneList::Install({{"Boot", 0}, {"Menu", 1}, {"Menu", 2}});
    manager.SetActiveScene(0);
    std::vector<int> requested;
    manager.SetLoader([&](const SceneReference& scene) { requested.push_back(scene.id); });
    EXPECT_EQ(ErrorsWhile([&] { manager.LoadLevel("Lobby"); }),
              std::vector<std::string>{"Failed to load Scene Lobby as it does not exist!"});

    int done = 0;
    manager.LoadLevel("Boot", [&] { ++done; });
    EXPECT_EQ(done, 1) << "the active scene calls back at once";
    manager.LoadLevel("Menu", [&] { ++done; });
    EXPECT_EQ(requested, std::vector<int>{1}) << "the first match of the name wins";
    manager.OnSceneLoaded(2);
    EXPECT_EQ(done, 1) << "another scene's load does not complete this one";
    manager.OnSceneLoaded(1);
    EXPECT_EQ(done, 2);
    manager.OnSceneLoaded(1);
    EXPECT_EQ(done, 2) << "the callback runs once";
}

TEST(ShippedScenes, EverySceneLoadsAtPhoneTabletAndDesktopSizes) {
    Quarvel::Language::RegisterLocaleComponents();
    Quarvel::Audio::RegisterAudioComponents();
    Quarvel::UI::RegisterShellComponents();
    Quarvel::UI::RegisterStartupComponents();
    RegisterAccountComponents();
    std::vector<std::string> errors;
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Platform::Paths::Asset("ui/scenes"))) {
        if (entry.path().extension() != ".json") continue;
        ++scenes;
        for (const auto& [w, h] : {std::pair{1080, 2340}, {1536, 2048}, {1920, 1080}}) {
            Platform::UiScene scene;
            scene.Load(entry.path().string());
            scene.GetCanvas().SetScreenSize(w, h);
            scene.GetCanvas().Layout();
            errors.insert(errors.end(), scene.Errors().begin(), scene.Errors().end());
            for (const char* id : {"MainSafeArea", "MainMenu", "Start", "Login", "Create", "SplashScreen",
                                   "Loading", "Message"}) {
                if (!scene.Window(id))
                    errors.push_back(fmt::format("{}: no window {}", entry.path().string(), id));
            }
        }
    }
    EXPECT_EQ(scenes, 3);
    EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n"));
}
