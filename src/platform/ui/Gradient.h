// Gradient: an effect that multiplies its node's graphic by a colour gradient, top to bottom or left
// to right.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/ColorGradient.h"

namespace Platform {

enum class GradientDirection { Vertical, Horizontal };  // Vertical: time 0 at the top

class Gradient : public Component<Gradient> {
  public:
    void SetGradient(const ColorGradient& value) {
        if (value == gradient) return;
        gradient = value;
        MarkChanged();
    }

    ColorGradient gradient;
    GradientDirection direction = GradientDirection::Vertical;
};

}  // namespace Platform
