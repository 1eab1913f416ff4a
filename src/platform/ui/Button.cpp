// Button: press states and click dispatch.
#include "platform/ui/Button.h"

#include "platform/ui/Node.h"

namespace Platform {

// Pointer events and SetInteractable record the button's state in flags, then call ApplyTint,
// which picks one tint from them. Awake falls back to the graphic on the button's own node when
// none was assigned. A click reaches the listeners only while the button is interactable and
// enabled.
void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetNode().GetComponent<Graphic>();
    ApplyTint();
}

void Button::SetInteractable(bool value) {
    if (value == interactable) return;
    interactable = value;
    // Drops a press under way, so the pressed tint does not come back when the button is made
    // interactable again.
    if (!value) pressed = false;
    ApplyTint();
    MarkChanged();
}

void Button::OnDisable() {
    hovered = pressed = false;
    ApplyTint();
}

void Button::OnPointerEnter(const PointerEvent&) {
    hovered = true;
    ApplyTint();
}

void Button::OnPointerExit(const PointerEvent&) {
    hovered = false;
    ApplyTint();
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::ApplyTint() {
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) return;
    if (!interactable) {
        graphic->SetTint(disabledTint);
    } else if (pressed) {
        graphic->SetTint(pressedTint);
    } else if (hovered) {
        graphic->SetTint(highlightedTint);
    } else {
        graphic->SetTint(Color::White());
    }
}

}  // namespace Platform
