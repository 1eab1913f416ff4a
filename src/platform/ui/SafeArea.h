// SafeArea: keeps its node (a full-screen child of the canvas) inside the screen's safe area, away
// from notches and rounded corners.
#pragma once

#include "platform/ui/Behaviour.h"

namespace Platform {

class SafeArea : public Component<SafeArea> {
  public:
    void PreLayout() override;
};

}  // namespace Platform
