// BusySpinner: turns its element while it is shown, as the busy indicator of a form waiting for the
// server. It turns in the frame update, so a hidden spinner costs nothing and an idle screen stays still.
#pragma once

#include "platform/ui/Behaviour.h"

class BusySpinner : public Platform::Component<BusySpinner> {
  public:
    void Update(double seconds) override;

    float degreesPerSecond = -360;  // clockwise
};
