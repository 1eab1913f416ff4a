// Slider: value handling and pointer mapping.
#include "platform/ui/Slider.h"

#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>

namespace Platform {

// Keeps a value inside its range and in step with two anchored nodes. A pointer position is turned
// into the node's own space, then into a share of its width, then into a value; setting that value
// moves the fill and handle anchors before listeners hear of it.
float Slider::Clamp(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValueWithoutNotify(float v) {
    v = Clamp(v);
    if (v == value) return;
    value = v;
    UpdateVisuals();
    MarkChanged();
}

void Slider::SetValue(float v) {
    const float before = value;
    SetValueWithoutNotify(v);
    if (value != before) onValueChanged.Invoke(value);
}

void Slider::SetFromPointer(Vec2 canvasPoint) {
    const Vec2 local = GetNode().World().Inverse().Apply(canvasPoint);
    const float width = GetNode().RectSize().x;
    if (width <= 0) return;
    const float t = std::clamp(local.x / width, 0.0f, 1.0f);
    // With a range of 10 to 20 and the pointer at 50 of 200, t is 0.25 and the value 12.5, or 13
    // with wholeNumbers.
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (Node* fill = fillRect.Get()) fill->SetAnchors({0, fill->AnchorMin().y}, {t, fill->AnchorMax().y});
    if (Node* handle = handleRect.Get())
        handle->SetAnchors({t, handle->AnchorMin().y}, {t, handle->AnchorMax().y});
}

}  // namespace Platform
