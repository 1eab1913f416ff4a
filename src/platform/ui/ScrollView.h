// ScrollView: a viewport (this node, which clips its children) over a larger content node, moved by
// dragging and by the wheel, kept inside its bounds, gliding to rest after a flick.
#pragma once

#include "platform/ui/Behaviour.h"

namespace Platform {

class ScrollView : public Component<ScrollView> {
  public:
    // Moves the content by a distance in reference pixels, kept inside the bounds.
    void ScrollBy(Vec2 distance);
    // 0..1 along each axis: x 0 is the left end, y 1 the top.
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    // Moves the content the least that shows all of a node inside it, with revealMargin to spare
    // (its top-left corner first where it cannot fit).
    void Reveal(const Node& target);
    // Reveals a node in the nearest scroll view above it, if there is one.
    static void BringIntoView(const Node& node);
    Vec2 Velocity() const { return velocity; }

    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    bool ClipsChildren() const override { return true; }
    void OnBeginDrag(const PointerEvent&) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent&) override;
    void OnScroll(const PointerEvent& e) override;
    void Update(double seconds) override;

    WeakRef<Node> content;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    float scrollSensitivity = 60;     // reference pixels per wheel step
    float revealMargin = 0;           // reference pixels kept round a node brought into view

  protected:
    // The room the content has to move, per axis: (min, max) of its rectangle's corner.
    void Bounds(Vec2& low, Vec2& high) const;
    bool dragging = false;
    Vec2 velocity;
    double dragSeconds = 0;
};

}  // namespace Platform
