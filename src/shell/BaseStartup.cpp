// BaseStartup: launch to splash screen to menu, one frame at a time.
#include "shell/BaseStartup.h"

#include "shell/SceneManager.h"
#include "shell/UIManager.h"

#include "platform/core/Log.h"

using Platform::Log;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace Quarvel::Scenes {

// Drives start-up as a chain of callbacks: the manager scene's completion loads the UI scene,
// whose completion opens the splash screen. The splash toggle's callback sets splashActive, and
// from then on Update counts towards LoadMenu. The callbacks capture this, so the object must
// outlive them.
void BaseStartup::Start() {
    if (device.IsMobile() && mobileFrameRateDeduction && setTargetFrameRate)
        setTargetFrameRate(targetFrameRate);
    if (initializeOnlineServices && !initializeOnlineServices())
        Log::Error("Failed to initialise the online services");
    SceneManager::Instance().LoadLevel(managerSceneName, [this] { OnManagerSceneLoaded(); });
}

void BaseStartup::OnManagerSceneLoaded() {
    SceneManager::Instance().LoadLevel(ChooseUIScene(), [this] {
        UIManager::Instance().ToggleWindow(splashWindow, true, DisableMode::Others, true, 1.5f,
                                           [this] { splashActive = true; });
    });
}

std::string BaseStartup::ChooseUIScene() const {
    if (!device.IsMobile()) return desktopUIScene;
    const double diagonal = device.DiagonalInches();
    Log::Info("DeviceDiagonalSizeInInches: {}", diagonal);
    // The limit itself counts as a phone. A 1080x2340 screen at 420 dpi measures about 6.14 inches
    // and gets the mobile scene.
    return diagonal > 6.9 ? tabletUIScene : mobileUIScene;
}

void BaseStartup::Update(double seconds) {
    // Time spent loading scenes before the splash screen is up does not count towards waitTime.
    if (!splashActive || menuLoaded) return;
    currentTime += static_cast<float>(seconds);
    if (currentTime < waitTime) return;
    // Set before the call, so a further Update cannot load the menu twice.
    menuLoaded = true;
    LoadMenu();
}

void BaseStartup::LoadMenu() {
    if (playSongGroup) playSongGroup(menuSongGroup);
    UIManager::Instance().ToggleWindow(loadingWindow, true, DisableMode::Others, true, 1.5f, [this] {
        SceneManager::Instance().LoadLevel(targetScene, [this] { CompleteStartup(); });
    });
}

void BaseStartup::CompleteStartup() {
    for (const auto& handler : OnStartupComplete)
        if (handler) handler();
}

}  // namespace Quarvel::Scenes
