// Scene catalogue and loading, the UI scene chosen by the device, and every shipped UI scene loading
// with all of the game's components.
#include "app/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/UiScene.h"
#include "shell/BaseStartup.h"
#include "shell/SceneManager.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace Quarvel::Scenes;

namespace {

// Checks how a UI scene is chosen, requested and loaded, without a real display. Problems are
// gathered through log observers: ErrorsWhile keeps the error lines logged during one call, while
// LoadProblems also takes warnings, the scene's own load errors and missing windows. Tests that
// load scene files call RegisterGameComponents first, so that the layouts can use the game's
// components. SceneManager is tested apart from any files, with a loader that only records what it
// is asked for.
std::vector<std::string> ErrorsWhile(const std::function<void()>& run) {
    std::vector<std::string> lines;
    const int id = Platform::Log::AddObserver([&](Platform::LogLevel level, const std::string& line) {
        if (level == Platform::LogLevel::Error) lines.push_back(line);
    });
    run();
    // The observer writes to a local list by reference, so it must be gone before this function
    // returns.
    Platform::Log::RemoveObserver(id);
    return lines;
}

TEST(DeviceScene, TheDiagonalPicksPhoneOrTabletAndTheDesktopAlwaysItsOwn) {
    struct Case {
        DevicePlatform platform;
        int width, height;
        float dpi;
        const char* scene;
    };
    // The diagonal in inches is sqrt(width² + height²) / dpi. For 414 by 552 that is 690 / 100 =
    // 6.9, which still counts as a phone, and the iPhone row comes to about 6.06. The desktop row
    // would measure 691 inches and yet keeps its own scene.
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
    // This has to run before Install, as it expects that no scene list exists yet in this process.
    EXPECT_EQ(ErrorsWhile([&] { manager.LoadLevel("Menu"); }),
              std::vector<std::string>{"SceneList was null"});

    // Two scenes share the name Menu so that the lookup by name has to choose between ids 1 and 2.
    SceneList::Install({{"Boot", 0}, {"Menu", 1}, {"Menu", 2}});
    manager.SetActiveScene(0);
    std::vector<int> requested;
    // The loader only notes the id, so a load completes when the test calls OnSceneLoaded and not
    // before.
    manager.SetLoader([&](const SceneReference& scene) { requested.push_back(scene.id); });
    EXPECT_EQ(ErrorsWhile([&] { manager.LoadLevel("Lobby"); }),
              std::vector<std::string>{"Failed to load Scene Lobby as it does not exist!"});

    int done = 0;
    manager.LoadLevel("Boot", [&] { ++done; });
    EXPECT_EQ(done, 1) << "the active scene calls back at once";
    manager.LoadLevel("Menu", [&] { ++done; });
    EXPECT_EQ(requested, std::vector<int>{1}) << "the first match of the name wins";
    // Scene 2 is also called Menu, so the waiting callback has to be matched by id and not by
    // name.
    manager.OnSceneLoaded(2);
    EXPECT_EQ(done, 1) << "another scene's load does not complete this one";
    manager.OnSceneLoaded(1);
    EXPECT_EQ(done, 2);
    manager.OnSceneLoaded(1);
    EXPECT_EQ(done, 2) << "the callback runs once";
}

// Loads a scene at one screen size and runs its first frame (where the behaviours wake up and the
// window manager builds its tree); every load error and every error or warning logged on the way.
std::vector<std::string> LoadProblems(const std::string& sceneFile, std::pair<int, int> screen,
                                      const std::string& uiFolder = "") {
    std::vector<std::string> problems;
    const int id = Platform::Log::AddObserver([&](Platform::LogLevel level, const std::string& line) {
        if (level != Platform::LogLevel::Info) problems.push_back(line);
    });
    {
        // The enclosing block ends before the observer is removed, so warnings logged while the
        // scene is torn down are caught as well.
        Platform::UiScene scene;
        scene.GetCanvas().SetScreenSize(screen.first, screen.second);
        scene.Load(sceneFile, uiFolder);
        problems.insert(problems.end(), scene.Errors().begin(), scene.Errors().end());
        Platform::HeadlessRenderer renderer(screen.first, screen.second);
        Platform::FrameLoop loop(scene.GetCanvas(), renderer);
        loop.RunFrame(0.016);
        // The windows the game's code opens by id must be there.
        for (const char* window :
             {"MainSafeArea", "MainMenu", "StartGroup", "Start", "Login", "Create", "SplashScreen", "Loading",
              "Message", "Battle", "Versus", "TimeTrial", "Queue", "Category", "CategoryGame", "Events"}) {
            // A missing window is noted and the loop goes on, so one run lists all that are
            // absent.
            if (!scene.Window(window)) problems.push_back(fmt::format("{}: no window {}", sceneFile, window));
        }
    }
    Platform::Log::RemoveObserver(id);
    return problems;
}

}  // namespace

TEST(ShippedScenes, EverySceneLoadsAtPhoneTabletAndDesktopSizes) {
    RegisterGameComponents();
    std::vector<std::string> problems;
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Platform::Paths::Asset("ui/scenes"))) {
        if (entry.path().extension() != ".json") continue;
        ++scenes;
        // Each scene is loaded at all three sizes, not just the one for its own device, which
        // makes nine loads for three scenes.
        for (const auto& screen : {std::pair{1080, 2340}, {1536, 2048}, {1920, 1080}}) {
            for (auto& line : LoadProblems(entry.path().string(), screen))
                problems.push_back(fmt::format("{}x{}: {}", screen.first, screen.second, line));
        }
    }
    // Without this count, an empty folder would pass with no problems found.
    EXPECT_EQ(scenes, 3);
    EXPECT_TRUE(problems.empty()) << fmt::format("{}", fmt::join(problems, "\n"));
}

// The check above is only worth something if a broken reference fails it with a line that says where.
TEST(ShippedScenes, ABrokenReferenceNamesItsFileWindowAndField) {
    RegisterGameComponents();
    const auto ui = std::filesystem::temp_directory_path() / "vorlo-broken-ui";
    // Clears what an interrupted run may have left, since copying onto existing files without an
    // overwrite option fails.
    std::filesystem::remove_all(ui);
    std::filesystem::copy(Platform::Paths::Asset("ui"), ui, std::filesystem::copy_options::recursive);
    const auto start = ui / "windows/Start.json";
    auto layout = nlohmann::json::parse(std::ifstream(start));
    // The index is a position in the layout: component 1 must be the StartWindow, so reordering
    // the components in Start.json means changing it here.
    layout["root"]["components"][1]["loginButton"] = "Panel/Missing";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before the scene is loaded.
    std::ofstream(start) << layout.dump(2);

    const auto problems = LoadProblems((ui / "scenes/mobile.json").string(), {1080, 2340}, ui.string());
    // The copy is removed before the assertions, because a failing ASSERT would return and leave
    // it behind.
    std::filesystem::remove_all(ui);
    ASSERT_FALSE(problems.empty());
    const auto& line = problems.front();
    EXPECT_NE(line.find("Start.json"), std::string::npos) << line;
    EXPECT_NE(line.find("window Start"), std::string::npos) << line;
    EXPECT_NE(line.find("StartWindow.loginButton"), std::string::npos) << line;
}
