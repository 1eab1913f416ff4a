// AdWindow: the full-screen advertisement ("Ad"), above every other window. It shows the ad's
// picture and line with a countdown and a bar that fills as it runs; the close button appears
// when the countdown ends. A rewarded ad may be skipped before that, for no reward; closed any
// other way before the end (another screen taking over), an ad counts as not watched too.
#pragma once

#include "shell/Window.h"
#include "store/AdBackend.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <optional>

class AdWindow : public Platform::Component<AdWindow, Quarvel::UI::Window> {
  public:
    static constexpr const char* windowId = "Ad";

    // Opens the window on this ad; `onClosed` runs once, told whether the countdown had ended.
    void Present(const AdCreative& ad, bool rewarded, std::function<void(bool watched)> onClosed);
    // The close button's action.
    void Close();
    // Seconds left before the ad may be closed.
    float Remaining() const { return remaining; }

    void OnInitialized() override;
    void OnWindowClosed() override;
    void UIUpdate() override;

    Platform::WeakRef<Platform::Image> picture;
    Platform::WeakRef<Platform::Label> headline;
    Platform::WeakRef<Platform::Label> tag;        // what kind of ad this is
    Platform::WeakRef<Platform::Label> countdown;  // the seconds left, or what closing gives
    Platform::WeakRef<Platform::Image> progress;   // a horizontal fill
    Platform::WeakRef<Platform::Button> closeButton;
    Platform::WeakRef<Platform::Button> skipButton;  // optional: a rewarded ad closed early
    Platform::WeakRef<Platform::Node> placeholder;   // optional: shown in the picture box without a picture

  private:
    void ShowTime();
    void Settle();

    float total = 0;
    float remaining = 0;
    bool rewardedAd = false;
    std::function<void(bool)> pending;
    std::optional<Platform::Color> plain;  // the picture box's colour from the layout
};
