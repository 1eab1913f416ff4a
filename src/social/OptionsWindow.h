// OptionsWindow: the options screen ("Options"): music and sound volume, the language, the app's
// version, build and runtime, the signed-in player with their avatar and membership, logout, the
// redemption code, the support mail and the legal pages.
//
// Volume changes take effect at once and reach the save file when the screen closes, written once.
// Main thread only.
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Slider.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <string>

class OptionsWindow : public Platform::Component<OptionsWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float fadeTime = 0.5f;

    void Logout();
    void RedeemCode();
    void ContactSupport();
    void ViewTerms();
    void ViewPrivacy();
    void OnMusicVolumeChanged(float value);
    void OnSoundVolumeChanged(float value);
    // Flips reduced motion for the whole client; saved with the volumes.
    void ToggleReduceMotion();
    // Saves the record, then closes the way the screen was opened and brings back the main menu.
    void CloseWindow() override;

    // The player's name, avatar (none keeps the one shown) and membership badge.
    void ShowPlayer(const std::string& name, std::shared_ptr<const Platform::Picture> picture, bool plus);

    void OnInitialized() override;
    void OnWindowOpened() override;
    // Keeps the switch true to the client: the desktop's preference comes from a worker and may land
    // after the screen was set up, or while it is open.
    void UIUpdate() override;

    Platform::WeakRef<Platform::Slider> musicSlider;
    Platform::WeakRef<Platform::Slider> soundSlider;
    Platform::WeakRef<Platform::Label> versionLabel;
    Platform::WeakRef<Platform::Label> buildLabel;
    Platform::WeakRef<Platform::Label> runtimeLabel;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Label> userName;
    Platform::WeakRef<Platform::Node> plusBadge;
    Platform::WeakRef<Platform::Button> logoutButton;
    Platform::WeakRef<Platform::Button> redeemButton;
    Platform::WeakRef<Platform::Button> supportButton;
    Platform::WeakRef<Platform::Button> termsButton;
    Platform::WeakRef<Platform::Button> privacyButton;
    Platform::WeakRef<Platform::Button> closeButton;
    Platform::WeakRef<Platform::Button> motionButton;
    Platform::WeakRef<Platform::Label> motionState;

  private:
    void ShowReduceMotion();
    bool loggingOut = false;
    bool motionShown = false;  // the state the switch shows
};
