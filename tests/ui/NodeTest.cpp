// Tests of the node tree: layout boxes, dirty tracking, lifecycle, deferred destruction, weak
// references and templates.
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {

// Writes each lifecycle call into a shared journal.
class Probe : public Component<Probe> {
  public:
    // Both arguments have defaults so that a probe can be added just to count resizes; without a
    // journal Note does nothing.
    explicit Probe(std::vector<std::string>* journal = nullptr, std::string tag = "")
        : journal(journal), tag(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update(double) override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Counted apart from the journal, so layout passes do not disturb the exact call lists the
    // lifecycle tests compare.
    void OnRectChanged() override { ++resized; }
    std::vector<std::string>* journal;
    std::string tag;
    int resized = 0;

  private:
    void Note(const char* what) {
        if (journal) journal->push_back(tag + what);
    }
};

}  // namespace

TEST(NodeLayout, AnchorsOffsetsAndPivotResolveWithYUp) {
    Canvas canvas;
    // The 0 matches by width: 500 / 1000 gives a scale of 0.5, and the 1000 px high screen becomes
    // 2000 canvas units.
    canvas.SetReferenceResolution({1000, 2000}, 0);
    canvas.SetScreenSize(500, 1000);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.5f);

    Node& bar = canvas.Root().CreateChild("TopBar");
    bar.SetAnchors({0, 1}, {1, 1});  // across the top
    bar.SetPivot({0.5f, 1});
    // With anchors at both sides the size is added to the span between them: 1000 - 40 = 960 wide,
    // starting at x = 20. The top edge hangs at 2000, so a height of 200 puts the bottom at 1800.
    bar.SetSizeDelta({-40, 200});  // 20 px margin each side
    bar.SetAnchoredPosition({0, 0});
    Node& gem = bar.CreateChild("Gem");
    // The pivot is on the gem's right edge: 960 - 10 puts that edge at 950 and the left one at
    // 850, and half the bar's height less 25 gives y = 75. The bar's own corner (20, 1800) is then
    // added for the world box.
    gem.SetBox({1, 0.5f}, {1, 0.5f}, {-10, 0}, {100, 50});  // right edge, centred in y
    canvas.Layout();

    EXPECT_EQ(bar.LocalRect(), (Rect{20, 1800, 960, 200}));
    EXPECT_EQ(gem.LocalRect(), (Rect{850, 75, 100, 50}));
    EXPECT_EQ(gem.WorldBounds(), (Rect{870, 1875, 100, 50}));
    EXPECT_EQ(bar.AnchoredPosition(), (Vec2{0, 0}));

    // Sliding "minus the screen height" puts the bar below the screen.
    bar.SetAnchoredPosition({0, -2000});
    canvas.Layout();
    EXPECT_NEAR(bar.WorldBounds().y + bar.WorldBounds().height, 0.0f, 1e-3);
    EXPECT_EQ(canvas.ScreenToCanvas({0, 0}), (Vec2{0, 2000}));  // top-left pixel is the canvas top
}

TEST(NodeLayout, AReferenceThatTurnsWithTheScreenKeepsTheScaleOfTheDeviceTurnedRound) {
    struct Case {
        // With turns set, a 1280 x 720 screen is measured by its height: 720 / 1440 = 0.5, the
        // same as when held upright. Without it the width still counts, and 1280 / 1440 gives
        // about 0.89.
        bool turns;
        int width, height;
        float scale;
    };
    // A 1440 x 1920 reference matched by width: upright, the device's short side meets 1440.
    for (const Case& c :
         {Case{true, 720, 1280, 0.5f}, Case{true, 1280, 720, 0.5f}, Case{true, 1024, 1024, 1024 / 1440.0f},
          Case{false, 720, 1280, 0.5f}, Case{false, 1280, 720, 1280 / 1440.0f}}) {
        SCOPED_TRACE(testing::Message() << c.turns << " " << c.width << "x" << c.height);
        Canvas canvas;
        canvas.SetReferenceResolution({1440, 1920}, 0, c.turns);
        canvas.SetScreenSize(c.width, c.height);
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), c.scale);
    }
}

TEST(NodeLayout, ScaleAndRotationTurnAroundThePivotWithoutResizing) {
    Canvas canvas;
    canvas.SetReferenceResolution({1000, 1000}, 0);
    canvas.SetScreenSize(1000, 1000);
    Node& box = canvas.Root().CreateChild("Box");
    auto& probe = box.AddComponent<Probe>();
    box.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
    canvas.Layout();
    // Taken after the first layout, which may itself have changed the rectangle; only calls caused
    // by scale and rotation would show up below.
    const int resizes = probe.resized;
    box.SetScale({2, 2});
    box.SetRotation(90);
    canvas.Layout();
    EXPECT_EQ(probe.resized, resizes);
    const Rect bounds = box.WorldBounds();
    // Scale 2 makes the 100 x 50 box 200 x 100, and the quarter turn swaps the sides. The centre
    // stays at 500 because the pivot is in the middle of the box.
    EXPECT_NEAR(bounds.width, 100, 1e-3);  // turned: 50 tall becomes 100 wide at scale 2
    EXPECT_NEAR(bounds.height, 200, 1e-3);
    EXPECT_NEAR(bounds.Center().x, 500, 1e-3);
    EXPECT_NEAR(bounds.Center().y, 500, 1e-3);
}

TEST(NodeLayout, AnUnchangedTreeIsNotLaidOutAgain) {
    Canvas canvas;
    Node& a = canvas.Root().CreateChild("A");
    Node& b = a.CreateChild("B");
    b.AddComponent<Image>();
    canvas.Layout();
    // The counter is static and so shared by all nodes, which is why the test compares it with an
    // earlier reading and not with a fixed number.
    const auto revision = Node::Revision();
    canvas.Layout();
    EXPECT_EQ(Node::Revision(), revision);
    EXPECT_FALSE(canvas.Root().NeedsLayout());
    b.SetSizeDelta({10, 10});
    // The change was made two levels down, yet the root must know of it, or a layout starting
    // there would skip the branch.
    EXPECT_TRUE(canvas.Root().NeedsLayout());
    EXPECT_GT(Node::Revision(), revision);
    canvas.Layout();
    EXPECT_EQ(b.RectSize(), (Vec2{10, 10}));
    // Setting the same values again changes nothing.
    const auto settled = Node::Revision();
    b.SetSizeDelta({10, 10});
    a.SetActive(true);
    EXPECT_EQ(Node::Revision(), settled);
}

TEST(NodeLifecycle, RunsInOrderOnlyInALiveTree) {
    // Declared before the canvas and so destroyed after it: the probes hold its address for as
    // long as their nodes live.
    std::vector<std::string> journal;
    Canvas canvas;
    auto detached = std::make_unique<Node>("Row");
    detached->AddComponent<Probe>(&journal);
    EXPECT_TRUE(journal.empty());  // not under a canvas: nothing runs yet

    Node& row = canvas.Root().AddChild(std::move(detached));
    // Attaching runs Awake and OnEnable before AddChild returns, while Start waits for the first
    // Update.
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "OnEnable"}));
    canvas.Update(0.016);
    canvas.Update(0.016);
    row.SetActive(false);
    canvas.Update(0.016);  // inactive: no update
    row.SetActive(true);
    row.Destroy();
    canvas.Update(0.016);  // waiting for destruction counts as inactive
    // A lookup by name already passes over a node waiting for destruction, although it still
    // counts as a child.
    EXPECT_NE(canvas.Root().FindChild("Row"), &row);
    EXPECT_EQ(canvas.Root().ChildCount(), 1u);  // still there until the end of the frame
    Node::FlushDestroyed();
    EXPECT_EQ(canvas.Root().ChildCount(), 0u);
    // Attaching gives the first two calls, the first frame Start and Update, and the second frame
    // Update alone. Switching off and on adds OnDisable and OnEnable without a second Awake, and
    // destruction ends with OnDisable and OnDestroy.
    EXPECT_EQ(journal, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "Update",
                                                 "OnDisable", "OnEnable", "OnDisable", "OnDestroy"}));
}

TEST(NodeLifecycle, ParentsComeBeforeChildrenAndInactiveAncestorsHoldBack) {
    std::vector<std::string> journal;
    Canvas canvas;
    Node& parent = canvas.Root().CreateChild("Parent");
    // Switched off before anything is added, so even Awake is held back, for the parent's own
    // probe as well as the child's.
    parent.SetActive(false);
    parent.AddComponent<Probe>(&journal, "parent.");
    Node& child = parent.CreateChild("Child");
    child.AddComponent<Probe>(&journal, "child.");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    // Activation finishes both calls on the parent before it reaches the child, so a child's Awake
    // can count on an awake parent.
    parent.SetActive(true);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"}));
}

TEST(NodeLifecycle, ANodeMayDestroyItselfFromItsOwnButton) {
    Canvas canvas;
    canvas.SetReferenceResolution({100, 100}, 0);
    canvas.SetScreenSize(100, 100);
    Node& row = canvas.Root().CreateChild("Row");
    row.Stretch();
    row.AddComponent<Image>();
    auto& button = row.AddComponent<Button>();
    WeakRef<Node> weak(row);
    // The handler runs inside the button that it destroys. Deleting the node at once would pull
    // the button and its listeners away from under the running call, so the node must live on
    // until the flush.
    button.onClick.Add([&row] { row.Destroy(); });
    // The click is found by position, so the row needs its laid-out box before the pointer events
    // are sent.
    canvas.Layout();
    canvas.Events().PointerDown(1, {50, 50});
    canvas.Events().PointerUp(1, {50, 50});
    EXPECT_TRUE(weak);
    Node::FlushDestroyed();
    EXPECT_FALSE(weak);  // revoked with the node
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST(NodeTemplate, ClonesAreActiveRowsWhoseReferencesPointIntoTheClone) {
    Canvas canvas;
    Node& list = canvas.Root().CreateChild("List");
    Node& templ = list.CreateChild("Template");
    // Templates are kept inactive so that they never show; Instantiate must switch the clone on
    // and leave the template off.
    templ.SetActive(false);
    Node& background = templ.CreateChild("Background");
    auto& image = background.AddComponent<Image>();
    auto& button = templ.AddComponent<Button>();
    button.targetGraphic = &image;
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });

    Node& row = templ.Instantiate(list);
    EXPECT_TRUE(row.ActiveInHierarchy());
    EXPECT_FALSE(templ.ActiveSelf());
    EXPECT_EQ(list.ChildCount(), 2u);
    auto* rowButton = row.GetComponent<Button>();
    ASSERT_NE(rowButton, nullptr);
    // The template's reference points to its own Background. The clone's must be redirected to the
    // matching node in the copy, or pressing a row would tint the template.
    EXPECT_EQ(rowButton->targetGraphic.Get(), row.Find("Background")->GetComponent<Image>());
    EXPECT_EQ(rowButton->onClick.Count(), 0u);  // code-added listeners stay with the original
}

TEST(WeakRef, ExpiresWithItsObjectAndCopiesOfObjectsGetTheirOwn) {
    // Declared outside the block so that it outlives the node and can be seen to expire.
    WeakRef<Node> ref;
    {
        Node node("A");
        ref = node;
        EXPECT_EQ(ref->Name(), "A");
    }
    EXPECT_FALSE(ref);
    auto image = std::make_unique<Image>();
    WeakRef<Image> original(image.get());
    auto copy = image->Clone();
    image.reset();
    EXPECT_FALSE(original);
    // Taken from the clone after the original is gone: if Clone had copied the original's expiry
    // state, this reference would be dead from the start.
    WeakRef<Behaviour> cloned(copy.get());
    EXPECT_TRUE(cloned);
}
