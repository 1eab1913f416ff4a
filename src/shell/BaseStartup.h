// BaseStartup: the framework's start-up. It sets the frame rate, starts the platform's online
// services, loads the manager scene, picks the UI scene by the screen's diagonal, shows the splash
// screen for its wait, then loads the menu (LoadMenu, which a game replaces) and raises
// OnStartupComplete once the target scene is in. The app calls Start once and Update every frame.
#pragma once

#include "shell/DeviceInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace Quarvel::Scenes {

class BaseStartup {
  public:
    virtual ~BaseStartup() = default;

    // Runs the start-up steps up to the splash screen; returns at once, the rest follows frame by frame.
    void Start();
    // One frame: counts the splash screen's wait and loads the menu once it is over.
    void Update(double seconds);

    // The UI scene for this device: by the diagonal on phones and tablets (above 6.9 inches a tablet),
    // the desktop scene elsewhere.
    std::string ChooseUIScene() const;

    // Plays the menu music, opens the loading window, loads the target scene and raises
    // OnStartupComplete.
    virtual void LoadMenu();

    // Raises OnStartupComplete.
    void CompleteStartup();

    std::string managerSceneName = "Managers";
    std::string targetScene = "Menu";
    std::string splashWindow = "SplashScreen";
    std::string loadingWindow = "Loading";
    std::string desktopUIScene = "desktop";
    std::string tabletUIScene = "tablet";
    std::string mobileUIScene = "mobile";
    std::string menuSongGroup = "main_menu";
    bool mobileFrameRateDeduction = true;
    int targetFrameRate = 60;
    float waitTime = 5;
    float currentTime = 0;
    bool splashActive = false;
    std::vector<std::function<void()>> OnStartupComplete;

    DeviceInfo device;
    // Platform facilities: the target frame rate, the online services (false: they failed to start)
    // and the menu music. Unset ones are skipped.
    std::function<void(int framesPerSecond)> setTargetFrameRate;
    std::function<bool()> initializeOnlineServices;
    std::function<void(const std::string& group)> playSongGroup;

  private:
    void OnManagerSceneLoaded();
    bool menuLoaded = false;
};

}  // namespace Quarvel::Scenes
