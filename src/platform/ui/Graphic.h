// Graphic: the base of drawn components (images, labels): a colour and whether it catches the pointer.
#pragma once

#include "platform/tween/Color.h"
#include "platform/ui/Behaviour.h"

namespace Platform {

class Graphic : public Behaviour {
  public:
    const Color& GetColor() const { return color; }
    void SetColor(const Color& value) {
        if (value == color) return;
        color = value;
        MarkChanged();
    }
    // Set by a button's hover and press states; multiplies the colour when drawn.
    const Color& Tint() const { return tint; }
    void SetTint(const Color& value) {
        if (value == tint) return;
        tint = value;
        MarkChanged();
    }

    Color color = Color::White();
    Color tint = Color::White();
    bool raycastTarget = true;
};

}  // namespace Platform
