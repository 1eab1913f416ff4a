// PreGameOfferWindow: the pre-game offer ("PreGameOffer"), a sliding panel whose content is all in
// its layout; its button only closes it.
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/WeakRef.h"

class PreGameOfferWindow : public Platform::Component<PreGameOfferWindow, Quarvel::UI::SlideWindow> {
  public:
    void OnInitialized() override;

    Platform::WeakRef<Platform::Button> closeButton;
};
