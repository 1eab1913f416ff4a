// RewardedAdButton: a store row's "watch an ad" button for one offer ("gems" or "ticket"). It asks
// AdManager for a rewarded ad and always shows where the ad stands: ready, still loading, playing
// (the button is disabled meanwhile), none to be had or the service out of reach (a tap tries
// again). The reward itself arrives with the server's push, never from the button.
//
// Binding ("RewardedAdButton"):
//   button  Button, required: the tappable button
//   label   Label, required: the button's text; its layout text is the one shown when an ad is ready
//   status  Label, optional: a line beside it; its layout text is the one shown when all is well
//   offer   text, required: "gems" or "ticket"
//   tap     bool, default true: the button's tap asks for the ad; false where the screen's own
//           action does (the main menu's featured offers), so one tap never asks twice
#pragma once

#include "store/AdManager.h"

#include "platform/ui/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <optional>
#include <string>

class RewardedAdButton : public Platform::Component<RewardedAdButton> {
  public:
    // The offer data that goes with the ad to the service and on to the game server.
    static std::string OfferData(const std::string& offer);

    void Awake() override;
    void OnEnable() override;
    void Update(double seconds) override;

    // The button's action: shows the ad when one is ready, else tries to find one.
    void Tap();

    Platform::WeakRef<Platform::Button> button;
    Platform::WeakRef<Platform::Label> label;
    Platform::WeakRef<Platform::Label> status;
    std::string offer;
    bool tap = true;

  private:
    void Render(AdManager::State state);

    bool valid = false;
    std::string readyText;
    std::string readyStatus;
    std::optional<AdManager::State> shown;
};
