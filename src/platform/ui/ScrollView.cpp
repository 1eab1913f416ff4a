// ScrollView: content bounds, dragging, wheel and inertia.
#include "platform/ui/ScrollView.h"

#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>

namespace Platform {

void ScrollView::Bounds(Vec2& low, Vec2& high) const {
    const Node* c = content.Get();
    const Vec2 view = GetNode().RectSize();
    const Vec2 size = c ? Vec2{c->RectIn(view).width, c->RectIn(view).height} : view;
    // The content's corner may go from "right edges meet" to "left edges meet" (and likewise in y).
    low = {std::min(0.0f, view.x - size.x), std::min(0.0f, view.y - size.y)};
    high = {0.0f, 0.0f};
    if (size.y <= view.y) low.y = high.y = view.y - size.y;  // short content sits at the top
}

void ScrollView::ScrollBy(Vec2 distance) {
    Node* c = content.Get();
    if (!c) return;
    if (!horizontal) distance.x = 0;
    if (!vertical) distance.y = 0;
    Vec2 low, high;
    Bounds(low, high);
    const Rect r = c->RectIn(GetNode().RectSize());
    const Vec2 target{std::clamp(r.x + distance.x, low.x, high.x),
                      std::clamp(r.y + distance.y, low.y, high.y)};
    const Vec2 move{horizontal ? target.x - r.x : 0.0f, vertical ? target.y - r.y : 0.0f};
    if (move == Vec2{}) return;
    c->SetAnchoredPosition(c->AnchoredPosition() + move);
}

Vec2 ScrollView::NormalizedPosition() const {
    const Node* c = content.Get();
    if (!c) return {};
    Vec2 low, high;
    Bounds(low, high);
    const Rect r = c->RectIn(GetNode().RectSize());
    const float x = high.x > low.x ? (high.x - r.x) / (high.x - low.x) : 0.0f;
    const float y = high.y > low.y ? (r.y - low.y) / (high.y - low.y) : 1.0f;
    return {std::clamp(x, 0.0f, 1.0f), 1.0f - std::clamp(y, 0.0f, 1.0f)};
}

void ScrollView::SetNormalizedPosition(Vec2 position) {
    const Node* c = content.Get();
    if (!c) return;
    Vec2 low, high;
    Bounds(low, high);
    const Rect r = c->RectIn(GetNode().RectSize());
    const Vec2 target{high.x - (high.x - low.x) * position.x, low.y + (high.y - low.y) * (1.0f - position.y)};
    ScrollBy({target.x - r.x, target.y - r.y});
}

namespace {

// How far to move a span [low, high] so it shows within [viewLow, viewHigh], preferring its far end
// (top in y, left in x) when it is too long.
float Into(float low, float high, float viewLow, float viewHigh, bool farFirst) {
    if (high - low > viewHigh - viewLow) return farFirst ? viewHigh - high : viewLow - low;
    if (low < viewLow) return viewLow - low;
    if (high > viewHigh) return viewHigh - high;
    return 0;
}

}  // namespace

void ScrollView::Reveal(const Node& target) {
    const Node& viewport = GetNode();
    const Rect view = viewport.WorldBounds();
    const Vec2 size = viewport.RectSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The world may be scaled (a window easing in): distances go back to reference pixels.
    const Vec2 scale{view.width / size.x, view.height / size.y};
    const Rect r = target.WorldBounds();
    const float mx = revealMargin * scale.x, my = revealMargin * scale.y;
    const float dx = Into(r.x - mx, r.x + r.width + mx, view.x, view.x + view.width, false);
    const float dy = Into(r.y - my, r.y + r.height + my, view.y, view.y + view.height, true);
    velocity = {};
    ScrollBy({scale.x > 0 ? dx / scale.x : 0.0f, scale.y > 0 ? dy / scale.y : 0.0f});
}

void ScrollView::BringIntoView(const Node& node) {
    if (Node* parent = node.Parent())
        if (auto* view = parent->GetComponentInParent<ScrollView>()) view->Reveal(node);
}

void ScrollView::OnBeginDrag(const PointerEvent&) {
    dragging = true;
    velocity = {};
    dragSeconds = 0;
}

void ScrollView::OnDrag(const PointerEvent& e) {
    ScrollBy(e.delta);
    // Speed of the latest movement, for the glide after release.
    const float frame = static_cast<float>(std::max(dragSeconds, 1.0 / 60.0));
    velocity = Lerp(velocity, e.delta * (1.0f / frame), 0.5f);
    dragSeconds = 0;
}

void ScrollView::OnEndDrag(const PointerEvent&) {
    dragging = false;
    if (!inertia) velocity = {};
}

void ScrollView::OnScroll(const PointerEvent& e) {
    // Wheel up shows what is above: the content moves down.
    ScrollBy({-e.scroll.x * scrollSensitivity, -e.scroll.y * scrollSensitivity});
}

void ScrollView::Update(double seconds) {
    if (dragging) {
        dragSeconds += seconds;
        return;
    }
    if (velocity == Vec2{}) return;
    const auto s = static_cast<float>(seconds);
    ScrollBy(velocity * s);
    velocity = velocity * std::pow(decelerationRate, s);
    if (velocity.Length() < 1) velocity = {};
}

}  // namespace Platform
