// GridLayoutGroup: cell arrangement.
#include "platform/ui/GridLayoutGroup.h"

#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>

namespace Platform {

std::vector<Node*> GridLayoutGroup::Cells() const {
    std::vector<Node*> list;
    for (const auto& child : GetNode().Children()) {
        if (child->ActiveSelf() && !child->IsDestroyed()) list.push_back(child.get());
    }
    return list;
}

int GridLayoutGroup::Columns() const {
    if (columns > 0) return columns;
    const float inner = GetNode().RectSize().x - padding.left - padding.right;
    // N columns need N cells but only N - 1 gaps, so one gap is added to the width before
    // dividing: inner 320, cells of 100 and spacing 10 give 330 / 110 = 3. The minimum of 1 lets
    // callers divide by the result.
    return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x))));
}

void GridLayoutGroup::PreLayout() {
    if (!fitContent) return;
    const auto count = static_cast<int>(Cells().size());
    const int cols = Columns();
    // Rounds up: 7 cells in 3 columns give 9 / 3 = 3 rows. No cells give 0 rows, and the height is
    // then the padding alone.
    const int rows = (count + cols - 1) / cols;
    const float height = padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
                         static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    GetNode().SetSizeDelta({GetNode().SizeDelta().x, height});
}

void GridLayoutGroup::ArrangeChildren() {
    const auto cells = Cells();
    const int cols = Columns();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int column = static_cast<int>(i) % cols;
        const int row = static_cast<int>(i) / cols;
        const float left = padding.left + static_cast<float>(column) * (cellSize.x + spacing.x);
        const float top = padding.top + static_cast<float>(row) * (cellSize.y + spacing.y);
        // Both anchors sit at the parent's top left corner with y up, so distances downwards
        // become negative offsets: top 10 and height 100 span -110 to -10.
        cells[i]->SetAnchors({0, 1}, {0, 1});
        cells[i]->SetOffsets({left, -top - cellSize.y}, {left + cellSize.x, -top});
    }
}

}  // namespace Platform
