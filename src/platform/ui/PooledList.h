// PooledList: a long list in a scroll view drawn with only as many row nodes as can be seen at once.
// It sits on the scroll view's content node in place of a VerticalLayoutGroup and stacks its entries
// the same way (padding, spacing, rows as wide as the list), so the content is as tall as every entry
// laid out. The rows are copies of one template of fixed height; as the list scrolls, a row whose
// entry leaves the view is handed the entry coming in, through the binder. A binder must set all of
// a row's state from its entry: texts, pictures, marks, buttons' actions, and any late reply it waits
// for must check that the row still shows the same entry. Main thread only.
//
// Layout fields: rowTemplate (required; an inactive node of fixed height, anywhere in the window),
// view (the ScrollView it is shown in; the nearest one above by default), padding, spacing,
// horizontalAlign, controlChildWidth.
#pragma once

#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WeakRef.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

class PooledList : public Component<PooledList, LayoutGroup> {
  public:
    using Binder = std::function<void(Node& row, std::size_t index)>;

    PooledList() : Component(true) { fitContent = true; }
    // A copy makes rows of its own.
    PooledList(const PooledList& other);

    // Makes a row show entry `index`: called for each row as it comes into view, and again for the
    // rows shown by SetCount and Refresh.
    void SetBinder(Binder binder);
    // The list holds `count` entries now; every row shown is bound again, as entries may have moved.
    void SetCount(std::size_t count);
    // Binds every row shown again (entries changed in place).
    void Refresh();
    // Binds the row showing `index` again, if one does.
    void RefreshEntry(std::size_t index);
    // The view was scrolled by code: the rows follow now rather than at the next update.
    void FollowView();
    // Called after each pass that bound rows (the caller's own list of rows may follow).
    std::function<void()> onRowsBound;

    std::size_t Count() const { return count; }
    // The row showing entry `index`, or null when it is out of view.
    Node* RowFor(std::size_t index) const;
    // The rows shown and their entries, top first.
    std::vector<std::pair<Node*, std::size_t>> ShownRows() const;
    // Row nodes made so far, shown or waiting.
    std::size_t PoolSize() const { return pool.size(); }
    // Entries from `first` to `last` inclusive are in view (or near it); false for an empty list.
    bool VisibleRange(std::size_t& first, std::size_t& last) const;

    void Update(double seconds) override;
    void PreLayout() override;
    void ArrangeChildren() override;

    WeakRef<Node> rowTemplate;
    WeakRef<ScrollView> view;

  private:
    struct Row {
        WeakRef<Node> node;
        bool bound = false;
        std::size_t index = 0;
    };
    float RowHeight() const;
    float Stride() const { return RowHeight() + spacing; }
    float ContentHeight() const;
    ScrollView* Scroll() const;
    Node* ViewNode() const;
    // Hands the entries in view to rows (a row keeps its entry while that stays in view); `again`
    // binds the rows that keep theirs too.
    void Follow(bool again);
    Row* MakeRow();

    Binder binder;
    std::vector<Row> pool;
    std::size_t count = 0;
};

}  // namespace Platform
