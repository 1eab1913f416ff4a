// LayoutGroup: row and column arrangement.
#include "platform/ui/LayoutGroup.h"

#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>

namespace Platform {

std::vector<Node*> LayoutGroup::LaidOutChildren() const {
    std::vector<Node*> list;
    for (const auto& child : GetNode().Children()) {
        if (child->ActiveSelf() && !child->IsDestroyed()) list.push_back(child.get());
    }
    return list;
}

Vec2 LayoutGroup::ChildSize(const Node& child) {
    // A child with a stretched axis keeps the size it last had there.
    const Vec2 delta = child.SizeDelta();
    return {child.AnchorMin().x == child.AnchorMax().x ? delta.x : child.RectSize().x,
            child.AnchorMin().y == child.AnchorMax().y ? delta.y : child.RectSize().y};
}

// Arranging overwrites a child's size, so the next pass would mistake a shrunken size for the
// child's own. While the size still equals what was given, the remembered own size is returned; a
// size set by other code since then becomes the new own size. A child of 100 shrunk to 80 still
// reports 100, but 120 if someone sets 120.
Vec2 LayoutGroup::OwnSize(const Node& child) const {
    const Vec2 size = ChildSize(child);
    const auto found = placed.entries.find(&child);
    if (found == placed.entries.end()) return size;
    const Vec2 given = found->second.given;
    const bool untouched = std::abs(size.x - given.x) < 0.01f && std::abs(size.y - given.y) < 0.01f;
    return untouched ? found->second.own : size;
}

void LayoutGroup::PreLayout() {
    if (!fitContent) return;
    const auto children = LaidOutChildren();
    float length = vertical ? padding.top + padding.bottom : padding.left + padding.right;
    for (const Node* child : children) length += vertical ? OwnSize(*child).y : OwnSize(*child).x;
    // The count is unsigned, so subtracting 1 from an empty list would wrap to a huge number.
    if (children.size() > 1) length += spacing * static_cast<float>(children.size() - 1);
    Node& self = GetNode();
    const Vec2 size = self.SizeDelta();
    self.SetSizeDelta(vertical ? Vec2{size.x, length} : Vec2{length, size.y});
}

void LayoutGroup::ArrangeChildren() {
    const auto children = LaidOutChildren();
    // The gap count below relies on there being at least one child.
    if (children.empty()) return;
    const Vec2 box = GetNode().RectSize();
    const Vec2 inner{box.x - padding.left - padding.right, box.y - padding.top - padding.bottom};
    const float gaps = spacing * static_cast<float>(children.size() - 1);

    std::vector<Vec2> owns, sizes;
    float total = gaps;
    for (const Node* child : children) {
        // Kept apart from the sizes adjusted below, to be remembered as the child's own size.
        owns.push_back(OwnSize(*child));
        Vec2 size = owns.back();
        if (vertical && controlChildWidth) size.x = inner.x;
        if (!vertical && controlChildHeight) size.y = inner.y;
        sizes.push_back(size);
    }
    float natural = gaps;
    for (const auto& size : sizes) natural += vertical ? size.y : size.x;
    const bool overflows = natural > (vertical ? inner.y : inner.x);
    // Children share the length equally if the group controls it, or if shrinking is on and they
    // don't fit.
    const bool share = (vertical ? controlChildHeight : controlChildWidth) || (shrinkToFit && overflows);
    if (share) {
        // Each child gets the same length whatever its own: 300 inside with 4 children and spacing
        // 10 gives (300 - 30) / 4 = 67.5.
        const float each = ((vertical ? inner.y : inner.x) - gaps) / static_cast<float>(children.size());
        const bool acrossControlled = vertical ? controlChildWidth : controlChildHeight;
        for (auto& size : sizes) {
            float& along = vertical ? size.y : size.x;
            float& across = vertical ? size.x : size.y;
            const float shared = std::max(0.0f, each);
            // Must come before along is replaced, as it needs the old length. In a row, a child
            // 100 wide and 50 high given 67.5 becomes 33.75 high. Children that would grow keep
            // their cross size.
            if (keepShape && shrinkToFit && overflows && !acrossControlled && along > shared && along > 0)
                across *= shared / along;
            along = shared;
        }
    }
    // Added up again because sharing may have changed the sizes, and the alignment needs the final
    // length.
    for (const auto& size : sizes) total += vertical ? size.y : size.x;

    // Where the run starts along the main axis, from the alignment.
    float cursor;
    if (vertical) {
        // Negative when the children overflow: at -20, middle alignment starts 10 before the
        // padding edge, so both ends stick out equally.
        const float room = inner.y - total;
        cursor = padding.top + (verticalAlign == VerticalAlign::Middle   ? room / 2
                                : verticalAlign == VerticalAlign::Bottom ? room
                                                                         : 0.0f);
    } else {
        const float room = inner.x - total;
        cursor = padding.left + (horizontalAlign == HorizontalAlign::Center  ? room / 2
                                 : horizontalAlign == HorizontalAlign::Right ? room
                                                                             : 0.0f);
    }
    decltype(placed.entries) now;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Node& child = *children[i];
        const Vec2 size = sizes[i];
        float left, top;  // from the group's top-left corner, top measured downwards
        if (vertical) {
            const float room = inner.x - size.x;
            left = padding.left + (horizontalAlign == HorizontalAlign::Center  ? room / 2
                                   : horizontalAlign == HorizontalAlign::Right ? room
                                                                               : 0.0f);
            top = cursor;
            cursor += size.y + spacing;
        } else {
            const float room = inner.y - size.y;
            top = padding.top + (verticalAlign == VerticalAlign::Middle   ? room / 2
                                 : verticalAlign == VerticalAlign::Bottom ? room
                                                                          : 0.0f);
            left = cursor;
            cursor += size.x + spacing;
        }
        child.SetAnchors({0, 1}, {0, 1});
        // Set after the anchors, which the offsets are measured from. The y values are negated
        // because top counts downwards while y goes up.
        child.SetOffsets({left, -top - size.y}, {left + size.x, -top});
        // The size is read back after placing, so it is the value OwnSize will compare with on the
        // next pass.
        now[&child] = {owns[i], ChildSize(child)};
    }
    // Replacing the whole map drops children that are no longer laid out, so their node pointers
    // don't stay behind as keys.
    placed.entries = std::move(now);
}

}  // namespace Platform
