// Tests of input routing and the widgets: buttons through the hit path, hover, scroll and carousel
// drags, sliders, text inputs, drop-downs, labels and layout groups.
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Builds small node trees on a canvas, sends them pointer, key and text events and reads back what
// the widgets did. Screen lays its canvas out at the reference size, 1000 by 1000, so positions in
// the tests are plain canvas units with y growing upwards. Layout must run before pointer events,
// because hits are tested against arranged boxes; Tap does this itself, while tests that send
// events directly call it first. The layout group tests compare child rectangles instead, and the
// label test needs no canvas.
struct Screen {
    Canvas canvas;
    Screen() {
        canvas.SetReferenceResolution({1000, 1000}, 0);
        canvas.SetScreenSize(1000, 1000);
    }
    // The centre is measured from the parent's lower left corner: {500, 500} with size {200, 200}
    // covers 400 to 600 on both axes.
    Node& Box(Node& parent, const std::string& name, Vec2 center, Vec2 size) {
        Node& n = parent.CreateChild(name);
        n.SetBox({0, 0}, {0.5f, 0.5f}, center, size);
        n.AddComponent<Image>();
        return n;
    }
    void Tap(Vec2 at) {
        canvas.Layout();
        canvas.Events().PointerDown(1, at);
        canvas.Events().PointerUp(1, at);
    }
};

}  // namespace

TEST(Input, TapsReachTheTopMostInteractableButtonOnly) {
    Screen s;
    Node& under = s.Box(s.canvas.Root(), "Under", {500, 500}, {200, 200});
    int underClicks = 0;
    under.AddComponent<Button>().onClick.Add([&] { ++underClicks; });
    // Under spans x 400 to 600 and Over 500 to 600, so x 450 meets only the first and x 560 meets
    // both.
    Node& over = s.Box(s.canvas.Root(), "Over", {550, 500}, {100, 200});  // drawn later: on top
    int overClicks = 0;
    auto& overButton = over.AddComponent<Button>();
    overButton.onClick.Add([&] { ++overClicks; });

    s.Tap({450, 500});  // only the lower button is there
    s.Tap({560, 500});
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(overClicks, 1);

    overButton.SetInteractable(false);  // still covers, swallows the tap
    s.Tap({560, 500});
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(overClicks, 1);

    auto& group = over.AddComponent<OpacityGroup>();
    group.blocksRaycasts = false;  // lets the pointer through
    s.Tap({560, 500});
    EXPECT_EQ(underClicks, 2);

    // The button itself is enabled again, so only the group's interactable flag can be what stops
    // the next click.
    group.blocksRaycasts = true;
    overButton.SetInteractable(true);
    group.interactable = false;
    s.Tap({560, 500});
    EXPECT_EQ(overClicks, 1);

    // Released somewhere else: no click.
    group.interactable = true;
    s.canvas.Events().PointerDown(1, {560, 500});
    s.canvas.Events().PointerUp(1, {900, 900});
    EXPECT_EQ(overClicks, 1);
}

TEST(Input, HoverEntersAndLeavesAndTintsTheButton) {
    Screen s;
    Node& b = s.Box(s.canvas.Root(), "B", {500, 500}, {200, 200});
    b.AddComponent<Button>();
    s.canvas.Layout();
    auto* image = b.GetComponent<Image>();
    // No Update runs between a move and its checks, so hover and tint have to change within
    // PointerMove itself.
    s.canvas.Events().PointerMove(0, {500, 500});
    EXPECT_EQ(s.canvas.Events().Hovered(), &b);
    EXPECT_NE(image->Tint(), Color::White());
    s.canvas.Events().PointerMove(0, {900, 900});
    EXPECT_EQ(s.canvas.Events().Hovered(), nullptr);
    EXPECT_EQ(image->Tint(), Color::White());
}

TEST(Input, DraggingACarouselTurnsThePageAndCancelsTheButtonUnderneath) {
    Screen s;
    Node& view = s.Box(s.canvas.Root(), "Featured", {500, 500}, {400, 300});
    auto& carousel = view.AddComponent<Carousel>();
    Node& content = view.CreateChild("Content");
    carousel.content = content;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        Node& page = content.CreateChild("Page" + std::to_string(i));
        page.AddComponent<Image>();
        page.AddComponent<Button>().onClick.Add([&] { ++clicks; });
    }
    s.canvas.Layout();
    EXPECT_EQ(content.Child(1).WorldBounds().x, 700.0f);  // pages side by side, a viewport wide

    s.canvas.Events().PointerDown(1, {600, 500});
    // Ten moves of 20 carry the pointer 200 to the left, half a viewport, with a frame after each
    // so the drag takes time.
    for (float x = 580; x >= 400; x -= 20) {
        s.canvas.Events().PointerMove(1, {x, 500});
        s.canvas.Update(1.0 / 60);
    }
    s.canvas.Events().PointerUp(1, {400, 500});
    EXPECT_EQ(clicks, 0);
    // The page number changes on release, before the content has arrived; the frames below give it
    // two seconds to settle.
    EXPECT_EQ(carousel.CurrentPage(), 1);
    for (int frame = 0; frame < 120; ++frame) {
        s.canvas.Update(1.0 / 60);
        s.canvas.Layout();
    }
    EXPECT_NEAR(content.Child(1).WorldBounds().x, 300.0f, 0.5f);  // page 1 fills the viewport

    carousel.ScrollNext();
    carousel.ScrollNext();  // wraps to the first page
    EXPECT_EQ(carousel.CurrentPage(), 0);
    s.Tap({500, 500});
    EXPECT_EQ(clicks, 1);  // a tap without a drag still clicks the page
}

TEST(Widgets, SliderFollowsThePointerWithinItsRange) {
    Screen s;
    Node& track = s.Box(s.canvas.Root(), "Volume", {500, 500}, {400, 40});
    auto& slider = track.AddComponent<Slider>();
    Node& fill = track.CreateChild("Fill");
    slider.fillRect = fill;
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    float reported = -1;
    slider.onValueChanged.Add([&](float v) { reported = v; });
    s.canvas.Layout();
    // The track runs from x 300 to 700. Pressing at 300 means 0, and 420 gives (420 - 300) / 400 *
    // 10 = 3.
    s.canvas.Events().PointerDown(1, {300, 500});
    s.canvas.Events().PointerMove(1, {420, 500});
    EXPECT_FLOAT_EQ(slider.Value(), 3);
    s.canvas.Events().PointerMove(1, {2000, 500});
    s.canvas.Events().PointerUp(1, {2000, 500});
    EXPECT_FLOAT_EQ(slider.Value(), 10);
    EXPECT_FLOAT_EQ(reported, 10);
    EXPECT_EQ(fill.AnchorMax().x, 1.0f);
}

TEST(Widgets, TextInputFiltersMasksAndEdits) {
    struct Case {
        ContentType type;
        std::string typed;
        std::string text;
        std::string shown;
    };
    // The password is five bytes but four characters, so it shows four bullets. The integer keeps
    // its leading minus and loses the letter and the second minus, which is not at the start.
    const Case cases[] = {
        {ContentType::Standard, "Ann é<b>", "Ann é<b>", "Ann é<b>"},
        {ContentType::Password, "pw1é", "pw1é", "\u2022\u2022\u2022\u2022"},
        {ContentType::Integer, "-12a3-", "-123", "-123"},
    };
    for (const auto& c : cases) {
        Screen s;
        Node& field = s.Box(s.canvas.Root(), "Field", {500, 500}, {400, 100});
        auto& input = field.AddComponent<TextInput>();
        auto& label = field.CreateChild("Text").AddComponent<Label>();
        input.textLabel = &label;
        input.contentType = c.type;
        s.Tap({500, 500});
        EXPECT_EQ(s.canvas.Events().Focused(), &input);
        s.canvas.Events().TextInput(c.typed);
        EXPECT_EQ(input.Text(), c.text);
        EXPECT_EQ(label.Text(), c.shown);
        EXPECT_EQ(label.PlainText(), c.shown);  // typed tags are never read as colour tags
    }
    Screen s;
    Node& field = s.Box(s.canvas.Root(), "Field", {500, 500}, {400, 100});
    auto& input = field.AddComponent<TextInput>();
    input.characterLimit = 4;
    input.SetText("abcdef");
    EXPECT_EQ(input.Text(), "abcd");
    s.Tap({500, 500});
    // The caret stands after the d. Left moves it between c and d, and Backspace removes the
    // character before it, the c.
    input.OnKey(Key::Left);
    input.OnKey(Key::Backspace);
    EXPECT_EQ(input.Text(), "abd");
    s.Tap({50, 50});  // a tap elsewhere drops the focus
    EXPECT_FALSE(input.IsFocused());
}

TEST(Widgets, DropdownListsItsOptionsAndPicksOne) {
    Screen s;
    // Built apart, then shown: as the layout loader and templates do, fields are set before Awake.
    Node detachedParent("Parent");
    Node& box = s.Box(detachedParent, "Reason", {500, 800}, {400, 100});
    auto& dropdown = box.AddComponent<Dropdown>();
    auto& caption = box.CreateChild("Caption").AddComponent<Label>();
    // The negative y hangs the list below the box: on the canvas it covers y 400 to 700, and the
    // box starts at 750.
    Node& list = s.Box(box, "List", {200, -200}, {400, 300});
    Node& item = s.Box(list, "Item", {200, 250}, {400, 100});
    item.AddComponent<Button>();
    item.CreateChild("Text").AddComponent<Label>();
    dropdown.caption = &caption;
    dropdown.list = list;
    dropdown.itemTemplate = item;
    dropdown.SetOptions({"Cheating", "Name", "Chat"});
    // The node moves from its temporary parent to the canvas without being copied, so the
    // references taken above still refer to it.
    s.canvas.Root().AddChild(box.Detach());
    EXPECT_EQ(caption.Text(), "Cheating");
    EXPECT_FALSE(list.ActiveInHierarchy());

    int chosen = -1;
    dropdown.onValueChanged.Add([&](int v) { chosen = v; });
    s.Tap({500, 800});
    ASSERT_TRUE(dropdown.IsOpen());
    // Rows are named after the template plus the option's index from 0, so Item1 is the second
    // option.
    Node* second = list.FindChild("Item1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetComponentInChildren<Label>()->Text(), "Name");
    second->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(caption.Text(), "Name");
    EXPECT_FALSE(dropdown.IsOpen());
    // Destroyed nodes wait for a flush, so the closed list's rows are cleared before the children
    // are counted.
    Node::FlushDestroyed();
    EXPECT_EQ(list.ChildCount(), 1u);  // only the template is left
}

TEST(Widgets, LabelWrapsShrinksAndColoursRuns) {
    Label label;
    label.fontSize = 10;  // estimate: 6 px a character
    label.text = "one two <color=#FF0000>three</color> four";
    // A line of 55 px holds nine characters. "one two" takes 42 px and "three" would bring it to
    // 78; "three four" would need 60. Tags take no room.
    const TextBlock& wrapped = label.Arrange(55, 100);
    ASSERT_EQ(wrapped.lines.size(), 3u);  // "one two" | "three" | "four"
    EXPECT_EQ(wrapped.lines[1].runs.size(), 1u);
    EXPECT_EQ(wrapped.lines[1].runs[0].text, "three");
    EXPECT_EQ(wrapped.lines[1].runs[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(label.PlainText(), "one two three four");

    label.wrap = false;
    label.shrinkToFit = true;
    label.minFontSize = 4;
    // The 18 visible characters need about 108 px at size 10. Fitting 60 px on one line takes a
    // size near 5.5, still above the minimum of 4.
    const TextBlock& shrunk = label.Arrange(60, 100);
    ASSERT_EQ(shrunk.lines.size(), 1u);
    EXPECT_LE(shrunk.lines[0].width, 60.5f);
    EXPECT_LT(shrunk.fontSize, 10.0f);

    // Broken tags stay text; an unclosed colour runs to the end.
    EXPECT_EQ(RichText::Strip("<color=#12>x</color> <b>y</b> <color=#00FF00>z"),
              "<color=#12>x</color> <b>y</b> z");
}

TEST(Widgets, VerticalGroupStacksActiveChildrenAndFitsItsHeight) {
    Screen s;
    Node& list = s.canvas.Root().CreateChild("List");
    list.SetBox({0, 1}, {0, 1}, {0, 0}, {300, 0});
    auto& group = list.AddComponent<VerticalLayoutGroup>();
    group.padding = {10, 10, 20, 20};
    group.spacing = 5;
    group.controlChildWidth = true;
    group.fitContent = true;
    // The rows ask for a width of 50, but controlChildWidth replaces it with the list's width less
    // padding, 300 - 20 = 280.
    for (int i = 0; i < 3; ++i) list.CreateChild("Row" + std::to_string(i)).SetSizeDelta({50, 100});
    list.Child(1).SetActive(false);
    s.canvas.Layout();
    // The inactive row takes neither height nor a gap, so two rows and one spacing make 245.
    EXPECT_FLOAT_EQ(list.RectSize().y, 20 + 100 + 5 + 100 + 20);
    // Rows stack from the top while y counts up from the list's lower edge: the first lies at 125,
    // the last at 125 - 5 - 100 = 20.
    EXPECT_EQ(list.Child(0).LocalRect(), (Rect{10, 245 - 20 - 100, 280, 100}));
    EXPECT_EQ(list.Child(2).LocalRect(), (Rect{10, 20, 280, 100}));
    list.Child(2).SetSizeDelta({50, 60});  // a row that changes size re-stacks the list at once
    s.canvas.Layout();
    EXPECT_FLOAT_EQ(list.RectSize().y, 20 + 100 + 5 + 60 + 20);
    EXPECT_EQ(list.Child(0).LocalRect(), (Rect{10, 205 - 20 - 100, 280, 100}));
    list.Child(0).Destroy();  // a row waiting for destruction no longer takes room
    s.canvas.Layout();
    EXPECT_FLOAT_EQ(list.RectSize().y, 20 + 60 + 20);
}

TEST(Widgets, HorizontalGroupShrinksChildrenOnlyWhenTheyWouldOverflow) {
    Screen s;
    Node& strip = s.canvas.Root().CreateChild("Strip");
    strip.SetBox({0, 1}, {0, 1}, {0, 0}, {400, 100});
    auto& group = strip.AddComponent<HorizontalLayoutGroup>();
    group.spacing = 10;
    group.horizontalAlign = HorizontalAlign::Center;
    group.shrinkToFit = true;
    for (int i = 0; i < 2; ++i) strip.CreateChild("Card" + std::to_string(i)).SetSizeDelta({150, 80});
    s.canvas.Layout();
    // Two cards fit: they keep their width and sit centred.
    EXPECT_FLOAT_EQ(strip.Child(0).LocalRect().width, 150);
    // Two cards and one gap take 310, which leaves 45 on each side.
    EXPECT_FLOAT_EQ(strip.Child(0).LocalRect().x, (400 - 310) / 2.0f);

    for (int i = 2; i < 5; ++i) strip.CreateChild("Card" + std::to_string(i)).SetSizeDelta({150, 80});
    s.canvas.Layout();
    // Five would need 790: they share the 400 alike and none falls off either edge.
    const float each = (400 - 4 * 10) / 5.0f;
    // Each card gets 360 / 5 = 72, the first two included, so the last one starts at 328 and ends
    // at 400.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(strip.Child(i).LocalRect().width, each) << i;
    EXPECT_FLOAT_EQ(strip.Child(0).LocalRect().x, 0);
    EXPECT_FLOAT_EQ(strip.Child(4).LocalRect().x + each, 400);
}

TEST(Widgets, AGroupThatKeepsShapesShrinksAChildAcrossAsMuchAsAlong) {
    Screen s;
    Node& space = s.canvas.Root().CreateChild("Space");
    space.SetBox({0, 1}, {0, 1}, {0, 0}, {400, 100});
    auto& group = space.AddComponent<VerticalLayoutGroup>();
    group.horizontalAlign = HorizontalAlign::Center;
    group.shrinkToFit = true;
    group.keepShape = true;
    space.CreateChild("Mark").SetSizeDelta({300, 300});
    s.canvas.Layout();
    // Only 100 of the wanted 300 is there in height, so keepShape cuts the width to a third as
    // well. Centring gives x = (400 - 100) / 2.
    EXPECT_EQ(space.Child(0).LocalRect(), (Rect{150, 0, 100, 100})) << "square, centred";

    // Room comes back (a window made taller, a tablet turned upright): so does the mark's own size.
    space.SetSizeDelta({400, 500});
    s.canvas.Layout();
    // The group has to remember the size from before it shrank the mark, or the mark would stay at
    // 100 by 100.
    EXPECT_EQ(space.Child(0).LocalRect(), (Rect{50, 200, 300, 300}));
    // A size its owner sets is its own from then on.
    space.Child(0).SetSizeDelta({200, 200});
    s.canvas.Layout();
    EXPECT_EQ(space.Child(0).LocalRect(), (Rect{100, 300, 200, 200}));
}
