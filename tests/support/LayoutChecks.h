// Rectangle checks for layout tests: overlap and containment with the layout's rounding allowed, and a
// short text of a rectangle for failure messages. Rectangles are in reference px.
#pragma once

#include "platform/ui/Rect.h"

#include <fmt/format.h>

#include <string>

namespace Testing {

constexpr float LayoutSlack = 0.5f;  // rounding of the layout, in reference px

inline bool Overlap(const Platform::Rect& a, const Platform::Rect& b) {
    return a.x < b.x + b.width - LayoutSlack && b.x < a.x + a.width - LayoutSlack &&
           a.y < b.y + b.height - LayoutSlack && b.y < a.y + a.height - LayoutSlack;
}

inline bool Inside(const Platform::Rect& inner, const Platform::Rect& outer) {
    return inner.x >= outer.x - LayoutSlack && inner.y >= outer.y - LayoutSlack &&
           inner.x + inner.width <= outer.x + outer.width + LayoutSlack &&
           inner.y + inner.height <= outer.y + outer.height + LayoutSlack;
}

inline std::string Show(const Platform::Rect& r) {
    return fmt::format("({:.0f},{:.0f} {:.0f}x{:.0f})", r.x, r.y, r.width, r.height);
}

}  // namespace Testing
