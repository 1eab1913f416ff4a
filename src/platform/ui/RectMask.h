// RectMask: its node's children are drawn and hit only inside the node's rectangle.
#pragma once

#include "platform/ui/Behaviour.h"

namespace Platform {

class RectMask : public Component<RectMask> {
  public:
    bool ClipsChildren() const override { return true; }
};

}  // namespace Platform
