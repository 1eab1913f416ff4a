// Pictures of every window of every UI scene, drawn by the software renderer off-screen at the size of
// the device the scene is for, into <build>/screenshots/<scene>-<window>.png. They are for looking at;
// the test fails only when a window cannot be opened or drawn, or the scene logs an error. The clock stands
// at a fixed moment and the random source is seeded, so the same code draws the same pictures.
#include "app/GameComponents.h"
#include "app/SceneLoader.h"
#include "app/WindowScreenshots.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/UiScene.h"
#include "support/ScreenshotScene.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace {

struct Device {
    const char* scene;
    int width, height;
    bool phoneBars;  // a status bar and a gesture bar take part of the screen
};

void PrintTo(const Device& device, std::ostream* out) {
    *out << device.scene;
}

class Screenshots : public ::testing::TestWithParam<Device> {};

TEST_P(Screenshots, EveryWindowOfTheSceneIsDrawn) {
    const Device device = GetParam();
    const Testing::RepeatablePictures repeatable;
    RegisterGameComponents();

    auto renderer = Platform::SdlRenderer::CreateOffscreen(device.width, device.height);
    ASSERT_TRUE(renderer) << "no off-screen surface";
    Platform::FontMetrics::Install(renderer->Metrics());

    std::vector<std::string> errors;
    const int observer = Platform::Log::AddObserver([&](Platform::LogLevel level, const std::string& line) {
        if (level == Platform::LogLevel::Error) errors.push_back(line);
    });

    Platform::UiScene scene;
    auto& canvas = scene.GetCanvas();
    canvas.SetScreenSize(device.width, device.height);
    if (device.phoneBars) SceneLoader::SimulatePhoneBars(canvas);
    scene.Load(Platform::Paths::Asset(fmt::format("ui/scenes/{}.json", device.scene)));
    errors.insert(errors.end(), scene.Errors().begin(), scene.Errors().end());
    ASSERT_FALSE(scene.WindowIds().empty());

    Platform::FrameLoop loop(canvas, *renderer);
    const auto failed =
        WriteWindowScreenshots(scene, loop, *renderer, std::filesystem::path(VORLO_BUILD_DIR) / "screenshots",
                               std::string(device.scene) + "-");
    EXPECT_TRUE(failed.empty()) << fmt::format("not written: {}", fmt::join(failed, ", "));
    Platform::Log::RemoveObserver(observer);
    EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n"));
}

INSTANTIATE_TEST_SUITE_P(Scenes, Screenshots,
                         ::testing::Values(Device{"mobile", 1080, 2340, true},
                                           Device{"tablet", 1536, 2048, true},
                                           Device{"desktop", 1920, 1080, false}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
