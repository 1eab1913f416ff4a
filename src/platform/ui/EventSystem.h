// EventSystem: routes pointer, wheel, key and text input of one canvas to its components.
//
// A press hit-tests the top-most raycast target (drawn last) and goes to the nearest component above
// it that takes clicks; moving further than the drag threshold hands the pointer to the nearest one
// that takes drags (a scroll view or slider) and cancels the click. The mouse also drives hover:
// enter and leave go to every node between the hit node and the root. Text goes to the focused
// component. Positions are canvas reference pixels, y up.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/WeakRef.h"

#include <string>
#include <vector>

namespace Platform {

class Canvas;
class Node;

class EventSystem {
  public:
    explicit EventSystem(Canvas& canvas) : canvas(canvas) {}

    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    void Scroll(Vec2 position, Vec2 amount);
    void TextInput(const std::string& utf8);
    void KeyPress(Key key);

    // The top-most raycast target under the point, or nothing.
    Node* HitTest(Vec2 position) const;
    // The component a tap at this point would reach, or nothing.
    Behaviour* ClickTargetAt(Vec2 position) const;

    Behaviour* Focused() const { return focused.Get(); }
    void SetFocus(Behaviour* component);
    Node* Hovered() const { return hovered.Get(); }

    float dragThreshold = 10;  // reference pixels

  private:
    struct Press {
        int pointerId = 0;
        WeakRef<Behaviour> clickTarget;
        WeakRef<Behaviour> dragTarget;
        Vec2 pressPosition;
        Vec2 lastPosition;
        bool dragging = false;
        bool eligibleForClick = true;
    };
    Press* FindPress(int pointerId);
    void FocusNext();
    void UpdateHover(const PointerEvent& event);

    Canvas& canvas;
    std::vector<Press> presses;
    WeakRef<Node> hovered;
    WeakRef<Behaviour> focused;
};

}  // namespace Platform
