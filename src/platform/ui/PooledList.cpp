// PooledList: which entries are in view, and handing them to a few rows.
#include "platform/ui/PooledList.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"

#include <algorithm>
#include <cmath>

namespace Platform {

PooledList::PooledList(const PooledList& other)
    : Component(other), onRowsBound(), rowTemplate(other.rowTemplate), view(other.view) {}

void PooledList::SetBinder(Binder value) {
    binder = std::move(value);
    Follow(true);
}

void PooledList::SetCount(std::size_t value) {
    count = value;
    // The content's new height now, so the view's bounds and the rows in view follow at once.
    Node& self = GetNode();
    self.SetSizeDelta({self.SizeDelta().x, ContentHeight()});
    // A list that got shorter than the place it was scrolled to comes back to its end.
    if (ScrollView* v = Scroll()) v->ScrollBy({0, 0});
    Follow(true);
}

void PooledList::Refresh() {
    Follow(true);
}

void PooledList::RefreshEntry(std::size_t index) {
    for (auto& row : pool) {
        Node* node = row.node.Get();
        if (node && row.bound && row.index == index && binder) {
            binder(*node, index);
            if (onRowsBound) onRowsBound();
            return;
        }
    }
}

void PooledList::FollowView() {
    Follow(false);
}

Node* PooledList::RowFor(std::size_t index) const {
    for (const auto& row : pool)
        if (row.bound && row.index == index) return row.node.Get();
    return nullptr;
}

std::vector<std::pair<Node*, std::size_t>> PooledList::ShownRows() const {
    std::vector<std::pair<Node*, std::size_t>> shown;
    for (const auto& row : pool)
        if (Node* node = row.node.Get(); node && row.bound) shown.emplace_back(node, row.index);
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return shown;
}

float PooledList::RowHeight() const {
    const Node* templ = rowTemplate.Get();
    return templ ? std::max(0.0f, templ->SizeDelta().y) : 0.0f;
}

float PooledList::ContentHeight() const {
    const float rows =
        count ? static_cast<float>(count) * RowHeight() + static_cast<float>(count - 1) * spacing : 0.0f;
    return padding.top + padding.bottom + rows;
}

ScrollView* PooledList::Scroll() const {
    if (ScrollView* v = view.Get()) return v;
    const Node* parent = GetNode().Parent();
    return parent ? parent->GetComponentInParent<ScrollView>() : nullptr;
}

Node* PooledList::ViewNode() const {
    const ScrollView* v = Scroll();
    return v ? &v->GetNode() : nullptr;
}

bool PooledList::VisibleRange(std::size_t& first, std::size_t& last) const {
    if (count == 0) return false;
    const Node* viewNode = ViewNode();
    const float stride = Stride();
    if (!viewNode || stride <= 0) {
        first = 0;
        last = count - 1;
        return true;
    }
    // How far the content's top stands above the view's top, in the view's own space.
    const Vec2 viewSize = viewNode->RectSize();
    const Rect content = GetNode().RectIn(viewSize);
    const double scrolled = static_cast<double>(content.y + content.height) - viewSize.y;
    const double top = scrolled - padding.top;
    // The first row whose bottom is below the view's top, the last whose top is above its bottom,
    // and a row either side to spare, so a flick never shows a gap before the rows follow.
    const double firstSeen = std::floor((top - RowHeight()) / stride) + 1;
    const double lastSeen = std::ceil((top + viewSize.y) / stride) - 1;
    const double from = firstSeen - 1, to = lastSeen + 1;
    if (to < 0 || from > static_cast<double>(count - 1) || from > to) return false;
    first = static_cast<std::size_t>(std::max(0.0, from));
    last = static_cast<std::size_t>(std::min(static_cast<double>(count - 1), to));
    return true;
}

PooledList::Row* PooledList::MakeRow() {
    const Node* templ = rowTemplate.Get();
    if (!templ) return nullptr;
    Node& node = templ->Instantiate(GetNode());
    pool.push_back({WeakRef<Node>(&node), false, 0});
    return &pool.back();
}

void PooledList::Follow(bool again) {
    if (!binder) return;
    // A view that has never been laid out (its window opened this frame) gets its size first.
    if (const Node* viewNode = ViewNode();
        viewNode && viewNode->RectSize().y <= 0 && GetNode().ActiveInHierarchy()) {
        if (Canvas* canvas = GetNode().GetCanvas()) canvas->Layout();
    }
    std::size_t first = 0, last = 0;
    const bool any = VisibleRange(first, last);
    bool changed = false;
    std::erase_if(pool, [](const Row& row) { return !row.node.Get(); });
    for (auto& row : pool) {
        if (!row.bound || (any && row.index >= first && row.index <= last)) continue;
        row.bound = false;
        row.node->SetActive(false);
        changed = true;
    }
    if (again) {
        for (auto& row : pool) {
            if (!row.bound) continue;
            binder(*row.node, row.index);
            changed = true;
        }
    }
    for (std::size_t index = first; any && index <= last; ++index) {
        if (RowFor(index)) continue;
        auto free = std::find_if(pool.begin(), pool.end(), [](const Row& row) { return !row.bound; });
        Row* row = free != pool.end() ? &*free : MakeRow();
        if (!row) break;  // no template
        row->bound = true;
        row->index = index;
        row->node->SetActive(true);
        binder(*row->node, index);
        changed = true;
    }
    if (!changed) return;
    GetNode().MarkLayoutDirty();
    if (onRowsBound) onRowsBound();
}

void PooledList::Update(double) {
    Follow(false);
}

void PooledList::PreLayout() {
    Node& self = GetNode();
    if (const float height = ContentHeight(); self.SizeDelta().y != height)
        self.SetSizeDelta({self.SizeDelta().x, height});
}

void PooledList::ArrangeChildren() {
    const Vec2 box = GetNode().RectSize();
    const float inner = box.x - padding.left - padding.right;
    const float height = RowHeight(), stride = Stride();
    for (const auto& row : pool) {
        Node* node = row.node.Get();
        if (!node || !row.bound) continue;
        const float width = controlChildWidth ? inner : ChildSize(*node).x;
        const float room = inner - width;
        const float left = padding.left + (horizontalAlign == HorizontalAlign::Center  ? room / 2
                                           : horizontalAlign == HorizontalAlign::Right ? room
                                                                                       : 0.0f);
        const float top = padding.top + static_cast<float>(row.index) * stride;
        node->SetAnchors({0, 1}, {0, 1});
        node->SetOffsets({left, -top - height}, {left + width, -top});
    }
}

}  // namespace Platform
