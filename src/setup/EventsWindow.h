// EventsWindow: the events board ("Events"), a sliding window whose content is all in its layout; its
// only behaviour is the way back.
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/WeakRef.h"

class EventsWindow : public Platform::Component<EventsWindow, Quarvel::UI::SlideWindow> {
  public:
    void OnInitialized() override;

    Platform::WeakRef<Platform::Button> backButton;
};
