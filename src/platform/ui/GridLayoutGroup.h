// GridLayoutGroup: places its node's active children in cells of one size, row by row from the top
// left, with a fixed number of columns or as many as fit.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace Platform {

class GridLayoutGroup : public Component<GridLayoutGroup> {
  public:
    void PreLayout() override;
    void ArrangeChildren() override;
    bool PlacesChildren() const override { return true; }

    Padding padding;
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    int columns = 0;          // 0: as many as fit the width
    bool fitContent = false;  // the node's height follows its rows

  private:
    int Columns() const;
    std::vector<Node*> Cells() const;
};

}  // namespace Platform
