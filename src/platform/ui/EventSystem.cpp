// EventSystem: hit testing and the routing of presses, drags, hover, wheel, keys and text.
#include "platform/ui/EventSystem.h"

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <exception>

namespace Platform {

namespace {

// Runs one handler call and stops any exception there, so one failing component doesn't cut short
// the rest of a press or a hover change. A null target is skipped, which lets callers pass the
// result of a weak reference's Get() directly.
template <typename Fn>
void Deliver(Behaviour* target, const char* what, Fn&& fn) {
    if (!target) return;
    try {
        fn(*target);
    } catch (const std::exception& e) {
        Log::Error("Input handler {} on {} failed: {}", what, target->GetNode().Path(), e.what());
    } catch (...) {
        Log::Error("Input handler {} on {} failed: unknown exception", what, target->GetNode().Path());
    }
}

// One enabled OpacityGroup with blocksRaycasts off is enough for false, and Hit then skips the
// node with its whole subtree.
bool BlocksRaycasts(const Node& node) {
    for (const auto& c : node.Components()) {
        if (auto* g = dynamic_cast<const OpacityGroup*>(c.get()); g && g->Enabled() && !g->blocksRaycasts)
            return false;
    }
    return true;
}

bool Inside(const Node& node, Vec2 point) {
    const Vec2 local = node.World().Inverse().Apply(point);
    return local.x >= 0 && local.y >= 0 && local.x <= node.RectSize().x && local.y <= node.RectSize().y;
}

// Visits a node before its children and lets each later match overwrite best, so the one drawn
// last wins: a button image inside a panel beats the panel behind it.
void Hit(const Node& node, Vec2 point, const Node*& best) {
    if (!node.ActiveSelf() || node.IsDestroyed() || !BlocksRaycasts(node)) return;
    bool clips = false;
    for (const auto& c : node.Components()) {
        if (!c->Enabled()) continue;
        clips = clips || c->ClipsChildren();
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && Inside(node, point))
            best = &node;
    }
    // Children of a clipping node can't be hit outside its rectangle. Without clipping the walk
    // goes on, because children may lie outside their parent.
    if (clips && !Inside(node, point)) return;
    for (const auto& child : node.Children()) Hit(*child, point, best);
}

// Starts at the node itself and climbs to the root; the first enabled match wins. A null node
// gives null.
template <typename Want>
Behaviour* NearestAbove(Node* node, Want&& want) {
    for (Node* n = node; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            if (c->Enabled() && want(*c)) return c.get();
        }
    }
    return nullptr;
}

// A node counts as within itself, and a null node is within nothing.
bool Within(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->Parent()) {
        if (n == ancestor) return true;
    }
    return false;
}

// Press targets are picked without this check, so a button that can't interact still holds the
// press and keeps it from components further up.
bool CanInteract(const Behaviour& target) {
    return target.IsInteractable() && OpacityGroup::InteractableInHierarchy(target.GetNode());
}

}  // namespace

Node* EventSystem::HitTest(Vec2 position) const {
    const Node* best = nullptr;
    Hit(canvas.Root(), position, best);
    return const_cast<Node*>(best);
}

Behaviour* EventSystem::ClickTargetAt(Vec2 position) const {
    return NearestAbove(HitTest(position), [](const Behaviour& c) { return c.HandlesClick(); });
}

// The pointer leads into the presses vector, so it is good only until a press is added or removed.
EventSystem::Press* EventSystem::FindPress(int pointerId) {
    for (auto& p : presses) {
        if (p.pointerId == pointerId) return &p;
    }
    return nullptr;
}

void EventSystem::SetFocus(Behaviour* component) {
    Behaviour* old = focused.Get();
    if (old == component) return;
    // Set before the handlers run, so a handler asking Focused() already sees the new component.
    focused = component;
    Deliver(old, "focus", [](Behaviour& b) { b.OnFocus(false); });
    Deliver(component, "focus", [](Behaviour& b) { b.OnFocus(true); });
    // A field focused inside a scrolling list or form comes into view (the keyboard's Tab reaches
    // ones scrolled away).
    if (Behaviour* now = focused.Get()) ScrollView::BringIntoView(now->GetNode());
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
    // A second down for the same pointer first ends the old press as if released here.
    if (FindPress(pointerId)) PointerUp(pointerId, position);
    Node* hit = HitTest(position);
    Press press;
    press.pointerId = pointerId;
    press.pressPosition = press.lastPosition = position;
    // Both targets come from the same hit: for a button in a scroll view, the button takes the
    // click and the view the drag. They can also be one component, which then gets a single down.
    press.clickTarget = NearestAbove(hit, [](const Behaviour& c) { return c.HandlesClick(); });
    press.dragTarget = NearestAbove(hit, [](const Behaviour& c) { return c.HandlesDrag(); });
    PointerEvent event{pointerId, position, position, {}, {}};
    if (pointerId == 0) UpdateHover(event);
    // Read through the weak reference because a hover handler may have destroyed the target.
    Behaviour* click = press.clickTarget.Get();
    // Focus is dropped on the press but taken only on the release, in PointerUp.
    if (!click || !click->TakesFocus()) SetFocus(nullptr);
    if (click && CanInteract(*click)) Deliver(click, "down", [&](Behaviour& b) { b.OnPointerDown(event); });
    Behaviour* drag = press.dragTarget.Get();
    if (drag && drag != click && CanInteract(*drag))
        Deliver(drag, "down", [&](Behaviour& b) { b.OnPointerDown(event); });
    presses.push_back(press);
}

void EventSystem::PointerMove(int pointerId, Vec2 position) {
    Press* press = FindPress(pointerId);
    if (!press) {
        if (pointerId == 0) UpdateHover({pointerId, position, position, {}, {}});
        return;
    }
    PointerEvent event{pointerId, position, press->pressPosition, position - press->lastPosition, {}};
    // Must follow the building of the event, whose delta is measured from the old lastPosition.
    press->lastPosition = position;
    if (pointerId == 0) UpdateHover(event);
    Behaviour* drag = press->dragTarget.Get();
    // Measured from where the press began, so slow movement adds up: with a threshold of 10, three
    // moves of 4 in one direction start the drag at 12.
    if (!press->dragging && drag && (position - press->pressPosition).Length() >= dragThreshold &&
        CanInteract(*drag)) {
        press->dragging = true;
        Behaviour* click = press->clickTarget.Get();
        if (click && click != drag) {
            // The pointer now scrolls or slides; the button it started on lets go without a click.
            press->eligibleForClick = false;
            Deliver(click, "up", [&](Behaviour& b) { b.OnPointerUp(event); });
        }
        Deliver(drag, "begin drag", [&](Behaviour& b) { b.OnBeginDrag(event); });
    }
    // Also runs on the move that began the drag, so OnBeginDrag is followed at once by a first
    // OnDrag.
    if (press->dragging) Deliver(press->dragTarget.Get(), "drag", [&](Behaviour& b) { b.OnDrag(event); });
}

void EventSystem::PointerUp(int pointerId, Vec2 position) {
    Press* found = FindPress(pointerId);
    if (!found) return;
    // Copied and removed before any handler runs, so a handler that calls back into this class
    // finds the press already gone.
    Press press = *found;
    std::erase_if(presses, [pointerId](const Press& p) { return p.pointerId == pointerId; });
    PointerEvent event{pointerId, position, press.pressPosition, position - press.lastPosition, {}};
    if (press.dragging)
        Deliver(press.dragTarget.Get(), "end drag", [&](Behaviour& b) { b.OnEndDrag(event); });
    Behaviour* drag = press.dragTarget.Get();
    Behaviour* click = press.clickTarget.Get();
    // A drag target that never dragged had its own down, so it needs the matching up; one that
    // dragged got OnEndDrag instead.
    if (drag && drag != click && !press.dragging)
        Deliver(drag, "up", [&](Behaviour& b) { b.OnPointerUp(event); });
    // Eligibility is lost when a drag takes over, and the click target had its up at that moment.
    if (!click || !press.eligibleForClick) return;
    Deliver(click, "up", [&](Behaviour& b) { b.OnPointerUp(event); });
    click = press.clickTarget.Get();  // the up handler may have destroyed it
    if (!click || !CanInteract(*click) || !click->GetNode().ActiveInHierarchy()) return;
    // A fresh hit test: the release must land on the target's node or below it, so something now
    // covering the button prevents the click.
    if (!Within(HitTest(position), &click->GetNode())) return;  // released somewhere else
    if (click->TakesFocus()) SetFocus(click);
    Node& clicked = click->GetNode();
    // The click handler may destroy the node, and this tells whether the reference is still
    // usable.
    WeakRef<Node> clickedNode(&clicked);
    Deliver(click, "click", [&](Behaviour& b) { b.OnPointerClick(event); });
    // The other behaviours of the clicked node hear of the click too (a click sound, say), so they
    // need not listen on the button, whose listeners screens replace whenever they re-render.
    if (!clickedNode.Get()) return;
    // Goes by index and rereads the size, since a handler may change the component list during the
    // loop.
    for (std::size_t i = 0; i < clicked.Components().size(); ++i) {
        Behaviour* other = clicked.Components()[i].get();
        if (other != click) Deliver(other, "click", [&](Behaviour& b) { b.OnPointerClick(event); });
    }
}

void EventSystem::Scroll(Vec2 position, Vec2 amount) {
    Behaviour* target = NearestAbove(HitTest(position), [](const Behaviour& c) { return c.HandlesScroll(); });
    // If the nearest wheel taker can't interact, the wheel is dropped, not passed to one further
    // out.
    if (!target || !CanInteract(*target)) return;
    PointerEvent event{0, position, position, {}, amount};
    Deliver(target, "scroll", [&](Behaviour& b) { b.OnScroll(event); });
}

void EventSystem::TextInput(const std::string& utf8) {
    Deliver(focused.Get(), "text", [&](Behaviour& b) { b.OnTextInput(utf8); });
}

void EventSystem::KeyPress(Key key) {
    if (key == Key::Tab) {
        FocusNext();
        return;
    }
    Deliver(focused.Get(), "key", [&](Behaviour& b) { b.OnKey(key); });
}

void EventSystem::FocusNext() {
    // Tab walks the shown, interactable fields that take the focus, in tree order, and wraps.
    std::vector<Behaviour*> fields;
    // The lambda receives itself as an argument in order to recurse. Returning early leaves out
    // the whole subtree.
    const auto collect = [&fields](const auto& self, Node& node) -> void {
        if (!node.IsLive() || !node.ActiveInHierarchy() || OpacityGroup::AlphaInHierarchy(node) <= 0.001f)
            return;
        for (const auto& c : node.Components()) {
            if (c->TakesFocus() && CanInteract(*c)) fields.push_back(c.get());
        }
        for (const auto& child : node.Children()) self(self, *child);
    };
    collect(collect, canvas.Root());
    if (fields.empty()) return;
    const auto at = std::find(fields.begin(), fields.end(), focused.Get());
    // With fields A, B and C, focus on B moves to C, C wraps to A, and no focus or one outside the
    // list starts at A.
    SetFocus(at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1));
}

void EventSystem::UpdateHover(const PointerEvent& event) {
    Node* now = HitTest(event.position);
    Node* before = hovered.Get();
    if (now == before) return;
    // Leave the nodes no longer under the pointer, then enter the new ones.
    for (Node* n = before; n; n = n->Parent()) {
        // Stops at the first ancestor both nodes share, since it stays under the pointer: moving
        // between two children of a button sends the button nothing. If nothing is hit now, exits
        // go up to the root.
        if (Within(now, n)) break;
        for (std::size_t i = 0; i < n->Components().size(); ++i) {
            Deliver(n->Components()[i].get(), "exit", [&](Behaviour& b) { b.OnPointerExit(event); });
        }
    }
    // Changed between the two walks, so Hovered() gives the old node during exits and the new one
    // during enters.
    hovered = now;
    for (Node* n = now; n; n = n->Parent()) {
        if (Within(before, n)) break;
        for (std::size_t i = 0; i < n->Components().size(); ++i) {
            Deliver(n->Components()[i].get(), "enter", [&](Behaviour& b) { b.OnPointerEnter(event); });
        }
    }
}

}  // namespace Platform
