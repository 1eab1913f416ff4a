// Carousel: page layout and snapping.
#include "platform/ui/Carousel.h"

#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>

namespace Platform {

// Sets the active children of the content side by side, each as wide as the carousel, so that page
// n shows when the content's x is -n times that width. OnEndDrag and ScrollTo only choose the
// page; Update then moves the content towards it frame by frame.
int Carousel::PageCount() const {
    const Node* c = content.Get();
    if (!c) return 0;
    int count = 0;
    for (const auto& child : c->Children()) count += child->ActiveSelf() && !child->IsDestroyed() ? 1 : 0;
    return count;
}

float Carousel::PageWidth() const {
    return GetNode().RectSize().x;
}

void Carousel::StartAutoArrange() {
    autoArrange = true;
    GetNode().MarkLayoutDirty();
}

void Carousel::ScrollTo(int index) {
    const int count = PageCount();
    if (count == 0) return;
    // The index wraps at both ends, and the added count is needed because % keeps the sign: with 5
    // pages, -1 gives 4 and 7 gives 2.
    page = ((index % count) + count) % count;
    MarkChanged();
}

void Carousel::ArrangeChildren() {
    Node* c = content.Get();
    if (!c || !autoArrange) return;
    const float width = PageWidth();
    int index = 0;
    for (const auto& child : c->Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        child->SetAnchors({0, 0}, {0, 1});
        child->SetOffsets({width * static_cast<float>(index), 0}, {width * static_cast<float>(index + 1), 0});
        ++index;
    }
    // The first arrangement starts on the current page; later ones keep where the content is.
    const float x = arranged ? c->RectIn(GetNode().RectSize()).x : -width * static_cast<float>(page);
    arranged = true;
    c->SetAnchors({0, 0}, {0, 1});
    c->SetPivot({0, 0.5f});
    c->SetOffsets({x, 0}, {x + width * static_cast<float>(index), 0});
}

void Carousel::OnEndDrag(const PointerEvent& e) {
    ScrollView::OnEndDrag(e);
    const Node* c = content.Get();
    const float width = PageWidth();
    if (!c || width <= 0) return;
    const float x = c->RectIn(GetNode().RectSize()).x;
    int nearest = static_cast<int>(std::lround(-x / width));
    const float moved = e.position.x - e.pressPosition.x;
    // A fast flick that ends nearest the page it began on still turns one page, forward when the
    // pointer moved left. At width 300 and x -390 the nearest page is 1; a flick left from page 1
    // goes to 2.
    if (std::fabs(velocity.x) >= flickSpeed && nearest == page) nearest += moved < 0 ? 1 : -1;
    page = std::clamp(nearest, 0, std::max(0, PageCount() - 1));
    velocity = {};
}

void Carousel::Update(double seconds) {
    ScrollView::Update(seconds);
    Node* c = content.Get();
    const float width = PageWidth();
    if (dragging || !c || width <= 0) return;
    // Pages may have gone since the page was chosen, and the inner max keeps the range valid when
    // none are left.
    page = std::clamp(page, 0, std::max(0, PageCount() - 1));
    const float x = c->RectIn(GetNode().RectSize()).x;
    const float target = -width * static_cast<float>(page);
    const float gap = target - x;
    if (gap == 0) return;
    // Each frame covers a share of the gap, at most all of it, so a long frame cannot overshoot.
    // With a snapSpeed of 10 and 0.016 seconds, a gap of 100 shrinks by 16. Below half a unit the
    // rest is taken in one step, since shares alone would only creep closer.
    const float step =
        std::fabs(gap) < 0.5f ? gap : gap * std::min(1.0f, snapSpeed * static_cast<float>(seconds));
    c->SetAnchoredPosition(c->AnchoredPosition() + Vec2{step, 0});
}

}  // namespace Platform
