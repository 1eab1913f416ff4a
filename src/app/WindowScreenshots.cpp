// WindowScreenshots: every window opened alone and drawn.
#include "app/WindowScreenshots.h"

#include "match/screens/MatchScreenSamples.h"
#include "match/screens/RoundScreenSamples.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/MainMenuWindow.h"

#include "platform/core/Log.h"

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace {

void RunFrames(Platform::FrameLoop& loop, double seconds) {
    constexpr double frame = 0.05;
    for (double done = 0; done < seconds; done += frame) loop.RunFrame(frame);
}

}  // namespace

std::vector<std::string> WriteWindowScreenshots(Platform::UiScene& scene, Platform::FrameLoop& loop,
                                                Platform::Renderer& renderer,
                                                const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> failed;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    RunFrames(loop, 0.1);  // the window manager starts and closes every window
    auto& ui = UIManager::Instance();
    for (const auto& id : scene.WindowIds()) {
        if (id == "Message") {
            ui.ToggleWindow("Start", true, DisableMode::Others, false, 0.5f);
            if (auto* box = ui.GetWindow<Quarvel::UI::MessageWindow>("Message")) {
                box->ShowYesNo(
                    "Already Logged In",
                    "Your account is already in use on another device,\n\nPlease stop playing on that "
                    "device and try again.",
                    nullptr, "Retry", nullptr, "Cancel");
            }
        } else {
            if (auto* menu = id == "MainMenu" ? ui.GetWindow<MainMenuWindow>(id) : nullptr) {
                menu->SetUserName("QuizWizard");
                menu->SetOnlineFriends(3);
                menu->ShowRegisterButton(true);
            }
            MatchScreenSamples::Stage(id);
            ui.ToggleWindow(id, true, DisableMode::Others, false, 0.5f);
            MatchScreenSamples::AfterOpen(id);
            ShowRoundScreenSample(id);
        }
        RunFrames(loop, 2);  // entry animations and effects run to their end
        const auto file = (dir / (prefix + id + ".png")).string();
        if (renderer.Screenshot(scene.GetCanvas(), nullptr, file)) {
            Platform::Log::Info("Wrote {}", file);
        } else {
            failed.push_back(file);
        }
    }
    return failed;
}
