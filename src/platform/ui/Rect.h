// Rect: an axis-aligned rectangle in reference pixels, y up.
#pragma once

#include "platform/tween/Vec2.h"

namespace Platform {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner, y up

    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    bool operator==(const Rect&) const = default;
};

}  // namespace Platform
