// Button: runs its click listeners when tapped; tints its graphic while hovered, pressed or disabled.
#pragma once

#include "platform/tween/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Listeners.h"

namespace Platform {

class Button : public Component<Button> {
  public:
    void SetInteractable(bool value);
    bool IsInteractable() const override { return interactable && Enabled(); }

    bool HandlesClick() const override { return true; }
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void Awake() override;
    void OnDisable() override;

    Listeners<> onClick;
    bool interactable = true;
    WeakRef<Graphic> targetGraphic;  // default: the graphic on the button's node
    Color highlightedTint{0.96f, 0.96f, 0.96f, 1};
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  private:
    void ApplyTint();
    bool hovered = false;
    bool pressed = false;
};

}  // namespace Platform
