// PointerEvent: one pointer (mouse or finger) event in canvas reference pixels, y up.
#pragma once

#include "platform/tween/Vec2.h"

namespace Platform {

struct PointerEvent {
    int pointerId = 0;   // 0 for the mouse, 1 + finger index for touches
    Vec2 position;       // where the pointer is now
    Vec2 pressPosition;  // where it went down
    Vec2 delta;          // movement since the last event
    Vec2 scroll;         // wheel movement (up and right positive)
};

enum class Key { None, Backspace, Delete, Left, Right, Home, End, Enter, Escape, Tab };

}  // namespace Platform
