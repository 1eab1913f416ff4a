// Outline: an effect that draws its node's graphic again behind itself in a colour, shifted by a
// distance in each diagonal direction, so text and shapes get an edge.
#pragma once

#include "platform/tween/Color.h"
#include "platform/ui/Behaviour.h"

namespace Platform {

class Outline : public Component<Outline> {
  public:
    void SetDistance(Vec2 value) {
        if (value == distance) return;
        distance = value;
        MarkChanged();
    }
    void SetColor(const Color& value) {
        if (value == color) return;
        color = value;
        MarkChanged();
    }

    Color color{0, 0, 0, 0.5f};
    Vec2 distance{1, -1};
};

}  // namespace Platform
