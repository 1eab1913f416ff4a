// QueueFoundWindow: the match-found notice ("QueueFound"), shown while the match is being joined.
#pragma once

#include "shell/ScaleWindow.h"

#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

class QueueFoundWindow : public Platform::Component<QueueFoundWindow, Quarvel::UI::ScaleWindow> {
  public:
    void OnWindowOpened() override;

    Platform::WeakRef<Platform::Label> modeLabel;
    Platform::WeakRef<Platform::Label> playersLabel;
};
