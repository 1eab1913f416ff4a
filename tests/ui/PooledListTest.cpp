// Tests of the pooled list: a few rows show the entries in view wherever the list is scrolled, stand
// where a column layout would put them, follow entries added and removed while scrolled, and carry
// nothing of the entry they showed before.
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PooledList.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Platform;

namespace {

struct Entry {
    std::string text;
    bool unread = false;
};

class PooledListTest : public ::testing::Test {
  protected:
    static constexpr float viewHeight = 400, rowHeight = 90, spacing = 10, padTop = 5;

    void SetUp() override {
        canvas.SetReferenceResolution({1000, 1000}, 0);
        canvas.SetScreenSize(1000, 1000);
        Node& viewNode = canvas.Root().CreateChild("View");
        viewNode.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, viewHeight});
        scroll = &viewNode.AddComponent<ScrollView>();
        Node& content = viewNode.CreateChild("Content");
        content.SetAnchors({0, 1}, {1, 1});
        content.SetPivot({0.5f, 1});
        content.SetOffsets({0, 0}, {0, 0});
        scroll->content = WeakRef<Node>(&content);
        list = &content.AddComponent<PooledList>();
        list->spacing = spacing;
        list->padding.top = padTop;
        list->padding.bottom = 7;
        list->controlChildWidth = true;
        // The template: a label and an unread mark, kept inactive beside the list.
        Node& templ = viewNode.CreateChild("Template");
        templ.SetSizeDelta({0, rowHeight});
        templ.AddComponent<Label>();
        templ.CreateChild("Unread").AddComponent<Image>();
        templ.SetActive(false);
        list->rowTemplate = WeakRef<Node>(&templ);
        list->SetBinder([this](Node& row, std::size_t index) {
            ++binds;
            row.SetName("Entry" + std::to_string(index));
            row.GetComponent<Label>()->SetText(entries.at(index).text);
            row.FindChild("Unread")->SetActive(entries.at(index).unread);
        });
        canvas.Layout();
    }
    void Fill(std::size_t count) {
        entries.clear();
        for (std::size_t i = 0; i < count; ++i) entries.push_back({"line " + std::to_string(i), i % 7 == 3});
        list->SetCount(entries.size());
        canvas.Layout();
    }
    void Frame() {
        canvas.Update(1.0 / 60);
        canvas.Layout();
    }
    // Entries whose row box meets the view, from where the content stands now.
    std::set<std::size_t> InView() const {
        std::set<std::size_t> seen;
        const Node& content = list->GetNode();
        const Rect r = content.RectIn(content.Parent()->RectSize());
        const float scrolled = r.y + r.height - viewHeight;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const float top = padTop + static_cast<float>(i) * (rowHeight + spacing);
            if (top + rowHeight > scrolled && top < scrolled + viewHeight) seen.insert(i);
        }
        return seen;
    }
    // Every entry in view has a row, each row shown shows its own entry in its own place.
    void ExpectRowsMatchEntries() {
        std::set<std::size_t> shown;
        for (const auto& [row, index] : list->ShownRows()) {
            SCOPED_TRACE(index);
            shown.insert(index);
            ASSERT_LT(index, entries.size());
            EXPECT_TRUE(row->ActiveSelf());
            EXPECT_EQ(row->GetComponent<Label>()->Text(), entries[index].text);
            EXPECT_EQ(row->FindChild("Unread")->ActiveSelf(), entries[index].unread);
            EXPECT_FLOAT_EQ(-row->OffsetMax().y, padTop + static_cast<float>(index) * (rowHeight + spacing));
            EXPECT_FLOAT_EQ(row->RectSize().y, rowHeight);
        }
        for (std::size_t index : InView())
            EXPECT_TRUE(shown.count(index)) << "entry " << index << " has no row";
        std::size_t activeChildren = 0;
        for (const auto& child : list->GetNode().Children()) activeChildren += child->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(activeChildren, shown.size()) << "rows out of use are hidden";
    }

    Canvas canvas;
    ScrollView* scroll = nullptr;
    PooledList* list = nullptr;
    std::vector<Entry> entries;
    int binds = 0;
};

}  // namespace

TEST_F(PooledListTest, AThousandEntriesScrollThroughAFewRowsThatShowWhatIsInView) {
    Fill(1000);
    ExpectRowsMatchEntries();
    EXPECT_FLOAT_EQ(list->GetNode().SizeDelta().y, padTop + 7 + 1000 * rowHeight + 999 * spacing);
    // Down the whole list by uneven steps, and back up by a flick's worth: as many rows as the view
    // holds with one to spare either side, made once.
    for (int step = 0; step < 300; ++step) {
        scroll->ScrollBy({0, 337});
        Frame();
        binds = 0;
        ExpectRowsMatchEntries();
        if (HasFailure()) return;
    }
    const std::size_t pool = list->PoolSize();
    EXPECT_LE(pool, 7u);
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0.0f) << "at the bottom";
    EXPECT_TRUE(list->RowFor(999));
    scroll->ScrollBy({0, -(rowHeight + spacing)});
    Frame();
    ExpectRowsMatchEntries();
    EXPECT_LE(binds, 2) << "a row's worth of scrolling binds the row coming in, not the list";
    scroll->SetNormalizedPosition({0, 1});
    list->FollowView();
    canvas.Layout();
    ExpectRowsMatchEntries();
    EXPECT_EQ(list->PoolSize(), pool) << "the same rows all the way";
    EXPECT_EQ(list->GetNode().ChildCount(), pool);
}

TEST_F(PooledListTest, RowsStandWhereAColumnLayoutPutsThem) {
    Fill(4);
    Node& column = canvas.Root().CreateChild("Column");
    column.SetAnchors({0, 1}, {0, 1});
    column.SetPivot({0.5f, 1});
    column.SetOffsets({0, -300}, {300, -300});
    auto& group = column.AddComponent<VerticalLayoutGroup>();
    group.spacing = spacing;
    group.padding.top = padTop;
    group.padding.bottom = 7;
    group.controlChildWidth = true;
    group.fitContent = true;
    for (int i = 0; i < 4; ++i) column.CreateChild("Row").SetSizeDelta({0, rowHeight});
    canvas.Layout();
    EXPECT_FLOAT_EQ(column.RectSize().y, list->GetNode().RectSize().y);
    const auto shown = list->ShownRows();
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(shown[i].first->LocalRect(), column.Child(i).LocalRect());
}

TEST_F(PooledListTest, EntriesAddedAndRemovedWhileScrolledShowAtOnceWithoutStaleMarks) {
    Fill(200);
    scroll->ScrollBy({0, 100 * (rowHeight + spacing)});
    Frame();
    ASSERT_TRUE(list->RowFor(100));
    // One entry in at the top: every row in view shows the entry now at its place.
    entries.insert(entries.begin(), {"new first", true});
    list->SetCount(entries.size());
    canvas.Layout();
    ExpectRowsMatchEntries();
    EXPECT_EQ(list->RowFor(101)->GetComponent<Label>()->Text(), "line 100");
    // Marks follow the entries, not the rows: read everything, then one entry in view unread.
    for (auto& entry : entries) entry.unread = false;
    list->Refresh();
    ExpectRowsMatchEntries();
    entries[102].unread = true;
    list->RefreshEntry(102);
    EXPECT_TRUE(list->RowFor(102)->FindChild("Unread")->ActiveSelf());
    // Most entries go while the view is far down: it comes back to the last of them.
    entries.resize(12);
    list->SetCount(entries.size());
    canvas.Layout();
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition().y, 0.0f);
    ExpectRowsMatchEntries();
    EXPECT_TRUE(list->RowFor(11));
    // Every entry gone: no row shows.
    entries.clear();
    list->SetCount(0);
    EXPECT_TRUE(list->ShownRows().empty());
    ExpectRowsMatchEntries();
}

TEST_F(PooledListTest, ACopyOfTheListMakesRowsOfItsOwn) {
    Fill(20);
    auto copy = list->GetNode().Parent()->Clone();
    auto* copied = copy->FindChild("Content")->GetComponent<PooledList>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->PoolSize(), 0u);
    EXPECT_EQ(copied->Count(), 0u);
    EXPECT_EQ(copied->rowTemplate.Get(), copy->FindChild("Template"));
}
