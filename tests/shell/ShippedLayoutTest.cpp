// The shipped message and loading layouts load cleanly with the framework's components, in a scene.
#include "shell/ShellComponents.h"

#include "platform/ui/UiScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Writes a small scene file to the temp directory, loads it together with the window layouts it
// names from the asset folder, and expects no errors and the window ids in the order listed. The
// component types must be registered before the load, because the JSON refers to them by name.
TEST(ShippedLayouts, MessageAndLoadingLoadInASceneWithoutErrors) {
    Quarvel::UI::RegisterShellComponents();
    const auto scene = std::filesystem::temp_directory_path() / "vorlo-shell-scene.json";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Load reads it.
    std::ofstream(scene) << R"({"scene": "test", "referenceResolution": [1080, 1920],
        "mainWindow": {"name": "Main", "anchors": "stretch",
                       "components": [{"type": "Window"}, {"type": "UIManager", "mainWindow": "."}],
                       "children": [{"name": "MainSafeArea", "anchors": "stretch",
                                     "components": [{"type": "SafeArea"}, {"type": "Window"}]}]},
        "windows": [{"file": "windows/Message.json", "parent": "MainSafeArea"},
                    {"file": "windows/Loading.json", "parent": "MainSafeArea"}]})";
    Platform::UiScene ui;
    const bool loaded = ui.Load(scene.string(), std::string(VORLO_ASSET_DIR) + "/ui");
    std::filesystem::remove(scene);
    EXPECT_TRUE(loaded) << (ui.Errors().empty() ? "" : ui.Errors().front());
    EXPECT_EQ(ui.WindowIds(), (std::vector<std::string>{"Message", "Loading"}));
}
