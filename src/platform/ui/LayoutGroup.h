// LayoutGroup: places its node's active children in a row or a column, with padding, spacing and
// alignment; can stretch children across and resize its own node to fit them (scroll contents, lists).
// VerticalLayoutGroup stacks top to bottom, HorizontalLayoutGroup left to right.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Label.h"

#include <unordered_map>
#include <vector>

namespace Platform {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Behaviour {
  public:
    void PreLayout() override;
    void ArrangeChildren() override;
    bool PlacesChildren() const override { return true; }

    Padding padding;
    float spacing = 0;
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool controlChildWidth = false;   // children as wide as the group (vertical) or shared out (horizontal)
    bool controlChildHeight = false;  // children as tall as the group (horizontal) or shared out (vertical)
    bool fitContent = false;          // the node's own length along the main axis follows its children
    bool shrinkToFit = false;  // children keep their length unless the run would overflow; then they share it
    bool keepShape = false;    // a child shrunk to fit narrows across as much, keeping its proportions

  protected:
    explicit LayoutGroup(bool vertical) : vertical(vertical) {}
    std::vector<Node*> LaidOutChildren() const;
    static Vec2 ChildSize(const Node& child);
    // The size the child asks for: its own, unless it still has the size this group last gave it,
    // so that a child shrunk to fit grows back when room returns.
    Vec2 OwnSize(const Node& child) const;
    bool vertical;

  private:
    struct Placed {
        Vec2 own, given;
    };
    // Per child placed in the last arrangement. A copy of the group starts afresh: its children are
    // other nodes.
    struct PlacedChildren {
        PlacedChildren() = default;
        PlacedChildren(const PlacedChildren&) {}
        PlacedChildren& operator=(const PlacedChildren&) {
            entries.clear();
            return *this;
        }
        std::unordered_map<const Node*, Placed> entries;
    };
    PlacedChildren placed;
};

class VerticalLayoutGroup : public Component<VerticalLayoutGroup, LayoutGroup> {
  public:
    VerticalLayoutGroup() : Component(true) {}
    VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

class HorizontalLayoutGroup : public Component<HorizontalLayoutGroup, LayoutGroup> {
  public:
    HorizontalLayoutGroup() : Component(false) {}
    HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

}  // namespace Platform
