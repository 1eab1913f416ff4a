// Pictures of every window of every UI scene, drawn by the software renderer off-screen at the size of
// the device the scene is for, into <build>/screenshots/<scene>-<window>.png. They are for looking at;
// the test fails only when a window cannot be opened or drawn, or the scene logs an error.
#include "audio/ui/AudioComponents.h"
#include "locale/ui/LocaleComponents.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/UiScene.h"
#include "shell/MessageWindow.h"
#include "shell/ShellComponents.h"
#include "shell/StartupComponents.h"
#include "shell/UIManager.h"
#include "social/AccountComponents.h"
#include "social/MainMenuWindow.h"
#include "support/FakeTime.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace {

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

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
    auto time = Testing::FakeTime::Install();
    Quarvel::Language::RegisterLocaleComponents();
    Quarvel::Audio::RegisterAudioComponents();
    Quarvel::UI::RegisterShellComponents();
    Quarvel::UI::RegisterStartupComponents();
    RegisterAccountComponents();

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
    if (device.phoneBars) {
        const float top = device.height * 0.04f;
        const float bottom = device.height * 0.02f;
        canvas.SetSafeArea({0, top, static_cast<float>(device.width), device.height - top - bottom});
    }
    scene.Load(Platform::Paths::Asset(fmt::format("ui/scenes/{}.json", device.scene)));
    errors.insert(errors.end(), scene.Errors().begin(), scene.Errors().end());
    ASSERT_FALSE(scene.WindowIds().empty());

    Platform::FrameLoop loop(canvas, *renderer);
    auto frames = [&](double seconds) {
        for (double done = 0; done < seconds; done += 0.05) {
            time->Advance(std::chrono::milliseconds(50));
            loop.RunFrame(0.05);
        }
    };
    frames(0.1);  // the window manager starts and closes every window

    const auto dir = std::filesystem::path(VORLO_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    auto& ui = UIManager::Instance();
    for (const auto& id : scene.WindowIds()) {
        if (id == "Message") {
            // The message box over the screen it usually covers, with the longest of its texts.
            ui.ToggleWindow("Start", true, DisableMode::Others, false, 0.5f);
            auto* box = ui.GetWindow<Quarvel::UI::MessageWindow>("Message");
            ASSERT_TRUE(box);
            box->ShowYesNo("Already Logged In",
                           "Your account is already in use on another device,\n\nPlease stop playing on that "
                           "device and try again.",
                           nullptr, "Retry", nullptr, "Cancel");
        } else {
            if (id == "MainMenu") {
                if (auto* menu = ui.GetWindow<MainMenuWindow>("MainMenu")) {
                    menu->SetUserName("QuizWizard");
                    menu->SetOnlineFriends(3);
                    menu->ShowRegisterButton(true);
                }
            }
            ui.ToggleWindow(id, true, DisableMode::Others, false, 0.5f);
        }
        frames(4);  // entry animations and effects run to their end
        const auto file = dir / fmt::format("{}-{}.png", device.scene, id);
        EXPECT_TRUE(renderer->Screenshot(canvas, nullptr, file.string())) << file;
    }
    Platform::Log::RemoveObserver(observer);
    EXPECT_TRUE(errors.empty()) << fmt::format("{}", fmt::join(errors, "\n"));
}

INSTANTIATE_TEST_SUITE_P(Scenes, Screenshots,
                         ::testing::Values(Device{"mobile", 1080, 2340, true},
                                           Device{"tablet", 1536, 2048, true},
                                           Device{"desktop", 1920, 1080, false}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
