// Slider: a value between a minimum and a maximum, set by dragging or tapping along its width; shows
// it by stretching a fill node and moving a handle node.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Listeners.h"

namespace Platform {

class Slider : public Component<Slider> {
  public:
    float Value() const { return value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;

    bool HandlesClick() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool IsInteractable() const override { return interactable && Enabled(); }
    void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e.position); }
    void OnDrag(const PointerEvent& e) override { SetFromPointer(e.position); }
    void Awake() override { UpdateVisuals(); }
    void ArrangeChildren() override { UpdateVisuals(); }

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    float value = 0;
    WeakRef<Node> fillRect;
    WeakRef<Node> handleRect;
    Listeners<float> onValueChanged;

  private:
    void SetFromPointer(Vec2 canvasPoint);
    float Clamp(float v) const;
    void UpdateVisuals();
};

}  // namespace Platform
