// ScreenshotScene: a shipped UI scene drawn off-screen at one device's size, for tests that write
// pictures of screens into <build>/screenshots. It gathers the error lines logged while it lives, so a
// test can fail on them. Its clock starts at a fixed moment and moves only with its frames, and the shared
// random source is seeded, so the same code draws the same pictures byte for byte (clocks, countdowns and
// shuffled answers included). Header only: the tests that use it link the renderer and the scene loader.
#pragma once

#include "app/GameComponents.h"
#include "app/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/UiScene.h"
#include "support/FakeTime.h"
#include "util/QVRandom.h"

#include <fmt/format.h>

#include <chrono>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Testing {

// While it lives: the process's clock a FakeTime at a fixed moment and the random source seeded, so the
// same code draws the same pictures.
struct RepeatablePictures {
    static constexpr std::uint64_t Seed = 20260101;
    RepeatablePictures() : time(FakeTime::Install()) { Quarvel::QVRandom::Instance().Seed(Seed); }
    ~RepeatablePictures() { Platform::Time::Set(std::make_shared<Platform::SystemTime>()); }
    RepeatablePictures(const RepeatablePictures&) = delete;
    RepeatablePictures& operator=(const RepeatablePictures&) = delete;
    std::shared_ptr<FakeTime> time;
};

class ScreenshotScene {
  public:
    struct Device {
        const char* scene;
        int width, height;
        bool phoneBars;  // a status bar and a gesture bar take part of the screen
    };

    explicit ScreenshotScene(const Device& shown) : device(shown) {
        RegisterGameComponents();
        observer = Platform::Log::AddObserver([this](Platform::LogLevel level, const std::string& line) {
            if (level == Platform::LogLevel::Error) errors.push_back(line);
        });
        renderer = Platform::SdlRenderer::CreateOffscreen(device.width, device.height);
        if (!renderer) return;
        Platform::FontMetrics::Install(renderer->Metrics());
        auto& canvas = scene.GetCanvas();
        canvas.SetScreenSize(device.width, device.height);
        if (device.phoneBars) SceneLoader::SimulatePhoneBars(canvas);
        scene.Load(Platform::Paths::Asset(fmt::format("ui/scenes/{}.json", device.scene)));
        errors.insert(errors.end(), scene.Errors().begin(), scene.Errors().end());
        loop.emplace(canvas, *renderer);
    }
    ~ScreenshotScene() { Platform::Log::RemoveObserver(observer); }
    ScreenshotScene(const ScreenshotScene&) = delete;
    ScreenshotScene& operator=(const ScreenshotScene&) = delete;

    bool Ready() const { return loop.has_value(); }
    void Run(double seconds) {
        for (double done = 0; done < seconds; done += 0.05) {
            repeatable.time->Advance(std::chrono::milliseconds(50));
            loop->RunFrame(0.05);
        }
    }
    // Lets entry animations run out, then writes <scene>-<name>.png; false when it could not be drawn.
    bool Shoot(const std::string& name) {
        Run(2);
        const auto dir = std::filesystem::path(VORLO_BUILD_DIR) / "screenshots";
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        return renderer->Screenshot(scene.GetCanvas(), nullptr,
                                    (dir / fmt::format("{}-{}.png", device.scene, name)).string());
    }
    const std::vector<std::string>& Errors() const { return errors; }
    Platform::Canvas& Canvas() { return scene.GetCanvas(); }

  private:
    RepeatablePictures repeatable;
    Device device;
    std::vector<std::string> errors;
    int observer = 0;
    std::unique_ptr<Platform::SdlRenderer> renderer;
    Platform::UiScene scene;
    std::optional<Platform::FrameLoop> loop;
};

}  // namespace Testing
