// Tests of how a window is drawn: the choice between the GPU and the software path, and the software
// path's partial redraw, which must leave the window showing what a whole redraw would.
#include "platform/render/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectMask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace Platform;

namespace {

// Runs the drawing choice over a table of situations, then renders one canvas into two in-memory
// windows and compares their pixels. The fixture's Frame updates and lays the canvas out once and
// has both renderers draw that same state; Differing then counts the pixels on which they
// disagree. The second renderer has partial redraw turned off, so it serves as the reference for
// the first. Changes build up on the same canvas within a test, so what a frame has to repair
// depends on the frames before it.
TEST(WindowDrawing, AutoTakesSoftwareWhereGlWouldBeSoftwareAnyway) {
    struct Case {
        WindowDrawing asked;
        const char* driver;
        bool softwareGlForced;
        bool renderNode;
        WindowDrawing expected;
    };
    // The first two rows are the plain case; the next four each change one thing (no render node,
    // software GL forced, another driver) and that alone turns Auto to software. The last two show
    // that an explicit request wins: Gpu stays Gpu even on "dummy" with software GL forced and no
    // render node.
    const Case cases[] = {
        {WindowDrawing::Auto, "x11", false, true, WindowDrawing::Gpu},
        {WindowDrawing::Auto, "wayland", false, true, WindowDrawing::Gpu},
        {WindowDrawing::Auto, "x11", false, false, WindowDrawing::Software},
        {WindowDrawing::Auto, "x11", true, true, WindowDrawing::Software},
        {WindowDrawing::Auto, "offscreen", false, true, WindowDrawing::Software},
        {WindowDrawing::Auto, "dummy", false, true, WindowDrawing::Software},
        {WindowDrawing::Gpu, "dummy", true, false, WindowDrawing::Gpu},
        {WindowDrawing::Software, "x11", false, true, WindowDrawing::Software},
    };
    for (const Case& c : cases) {
        const auto choice = ChooseWindowDrawing(c.asked, c.driver, c.softwareGlForced, c.renderNode);
        EXPECT_EQ(choice.drawing, c.expected)
            << c.driver << " forced " << c.softwareGlForced << " node " << c.renderNode;
        // A reason is expected for an explicit request too, not only where Auto had to decide.
        EXPECT_FALSE(choice.reason.empty());
    }
    EXPECT_EQ(ParseWindowDrawing("auto"), WindowDrawing::Auto);
    EXPECT_EQ(ParseWindowDrawing("gpu"), WindowDrawing::Gpu);
    EXPECT_EQ(ParseWindowDrawing("software"), WindowDrawing::Software);
    // Names must match exactly: other case, a mere prefix or a trailing space gives nullopt rather
    // than a fallback to Auto.
    for (const char* bad : {"", "GPU", "soft", "software "}) EXPECT_EQ(ParseWindowDrawing(bad), std::nullopt);
}

// Two windows drawn in memory from the same tree: one redrawing only what changed, one drawing
// everything every frame.
class PartialRedraw : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before the first window, because SDL picks its video driver when video is
        // initialised. The 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        partial = SdlRenderer::CreateWindowed("partial", 300, 300, false, WindowDrawing::Software);
        whole = SdlRenderer::CreateWindowed("whole", 300, 300, false, WindowDrawing::Software);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use both
        // pointers unchecked.
        ASSERT_NE(partial, nullptr);
        ASSERT_NE(whole, nullptr);
        ASSERT_TRUE(partial->DrawsInMemory());
        // The only setting in which the two renderers differ, so a differing pixel points at the
        // partial redraw.
        whole->partialRedraw = false;
        // Half the window's 300 pixels on each axis: a canvas unit covers two pixels, and a box of
        // 80 by 24 units covers 160 by 48.
        canvas.SetReferenceResolution({150, 150}, 0);
    }

    // The hex text must be one that Color::FromHex can read, since its result is dereferenced
    // unchecked. Eight digits carry alpha in the last two.
    Image& Box(Node& parent, const std::string& name, Vec2 center, Vec2 size, const char* hex) {
        Node& n = parent.CreateChild(name);
        n.SetBox({0, 0}, {0.5f, 0.5f}, center, size);
        auto& image = n.AddComponent<Image>();
        image.color = *Color::FromHex(hex);
        return image;
    }
    Label& Text(Node& parent, const std::string& name, Vec2 center, Vec2 size, const std::string& text) {
        Node& n = parent.CreateChild(name);
        n.SetBox({0, 0}, {0.5f, 0.5f}, center, size);
        auto& label = n.AddComponent<Label>();
        label.text = text;
        label.fontSize = 16;
        return label;
    }

    // Pixels of the two windows that differ.
    int Differing() {
        // Fetched anew on each call, since SDL invalidates a window's surface when the window is
        // resized. The surfaces belong to their windows and must not be freed here.
        SDL_Surface* a = SDL_GetWindowSurface(partial->Window());
        SDL_Surface* b = SDL_GetWindowSurface(whole->Window());
        // -1 can never be a count, so surfaces that cannot be compared fail the tests' check for 0
        // instead of passing as equal.
        if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return -1;
        int differing = 0;
        for (int y = 0; y < a->h; ++y) {
            // The pitch is in bytes and the pointer steps in 4-byte pixels: with a pitch of 1200,
            // row 2 starts at pixel 2 * 1200 / 4 = 600.
            const auto* ra = static_cast<const Uint32*>(a->pixels) + y * a->pitch / 4;
            const auto* rb = static_cast<const Uint32*>(b->pixels) + y * b->pitch / 4;
            // The mask leaves the top byte of the pixel out, so only the three colour bytes count.
            for (int x = 0; x < a->w; ++x) differing += (ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF) ? 1 : 0;
        }
        return differing;
    }
    void Frame() {
        // Passes no time, so a change between frames comes from the test itself and not from the
        // clock.
        canvas.Update(0);
        canvas.Layout();
        partial->Render(canvas);
        whole->Render(canvas);
    }

    // Declared before the renderers and so destroyed after them.
    Canvas canvas;
    std::unique_ptr<SdlRenderer> partial, whole;
};

TEST_F(PartialRedraw, ThePictureEqualsAWholeRedrawAfterEachChange) {
    Node& root = canvas.Root();
    Image& backdrop = Box(root, "Backdrop", {75, 75}, {150, 150}, "#3A3880");
    // The gradient spans the whole canvas, so a partial redraw that started it afresh at the edge
    // of the redrawn area would show as differing pixels.
    backdrop.GetNode().AddComponent<Gradient>().gradient.colorKeys = {{*Color::FromHex("#E5484D"), 0},
                                                                      {*Color::FromHex("#2F3FBF"), 1}};
    // Slightly see-through (alpha EB), so drawing it again without first restoring what lies
    // behind would change its colour. Its shadow reaches past its box, and the redrawn area has to
    // include that.
    Image& panel = Box(root, "Panel", {75, 90}, {110, 60}, "#22205AEB");
    panel.cornerRadius = 10;
    auto& shadow = panel.GetNode().AddComponent<Outline>();
    shadow.color = *Color::FromHex("#0A08224D");
    shadow.distance = {0, -4};
    Label& clock = Text(panel.GetNode(), "Clock", {55, 30}, {60, 20}, "0:59");
    Image& button = Box(root, "Button", {75, 30}, {80, 24}, "#FFB23F");
    button.cornerRadius = 8;
    Label& caption = Text(button.GetNode(), "Caption", {40, 12}, {70, 20}, "Play");
    // Fully transparent itself, it matters only for its clipping: the child is 30 units high in a
    // mask of 20 and sticks out by 5 on either side.
    Image& mask = Box(root, "Mask", {30, 130}, {40, 20}, "#00000000");
    mask.GetNode().AddComponent<RectMask>();
    Image& inMask = Box(mask.GetNode(), "Inside", {20, 10}, {30, 30}, "#2FBF71");
    // Set by the step that opens the window and used by the steps up to its closing, so those must
    // keep their order. No step may use it after that.
    Node* opened = nullptr;

    struct Step {
        const char* what;
        std::function<void()> change;
        bool small;  // only a small part of the window is drawn again
    };
    // The steps run in order on one tree, each starting from the picture the last one left.
    // Shortening the long text, for instance, tests that the overhang is wiped away, which needs
    // the long text to have been drawn just before.
    const Step steps[] = {
        {"first frame", [] {}, false},
        {"nothing changed", [] {}, true},
        {"the clock ticks", [&] { clock.SetText("0:58"); }, true},
        {"text longer than its box", [&] { clock.SetText("one minute and a half left"); }, false},
        {"text shorter again", [&] { clock.SetText("0:57"); }, false},
        {"and ticks again", [&] { clock.SetText("0:56"); }, true},
        {"a button pulses",
         [&] {
             button.GetNode().SetScale({1.05f, 1.05f});
         },
         true},
        {"a tween moves the panel",
         [&] {
             panel.GetNode().SetAnchoredPosition({80, 92.5f});
         },
         false},
        {"a colour fades", [&] { button.SetColor(*Color::FromHex("#FFB23F80")); }, true},
        {"a node is hidden", [&] { caption.GetNode().SetActive(false); }, true},
        {"and shown", [&] { caption.GetNode().SetActive(true); }, true},
        {"a shape moves inside a mask",
         [&] {
             // The child now spans 20 to 50 across a mask that ends at 40, so the mask cuts it on
             // this side as well.
             inMask.GetNode().SetAnchoredPosition({35, 5});
         },
         true},
        {"a parent fades", [&] { panel.GetNode().AddComponent<OpacityGroup>().SetAlpha(0.5f); }, false},
        {"a window opens",
         [&] {
             Image& window = Box(root, "Window", {75, 75}, {100, 80}, "#14123A");
             window.cornerRadius = 12;
             Text(window.GetNode(), "Title", {50, 60}, {90, 20}, "Settings");
             opened = &window.GetNode();
         },
         false},
        {"its title changes", [&] { opened->FindChild("Title")->GetComponent<Label>()->SetText("Sound"); },
         true},
        {"it comes to the back", [&] { opened->SetSiblingIndex(0); }, false},
        {"it closes",
         [&] {
             opened->Destroy();
             // Completes the destruction before Frame draws, so the window is gone from this very
             // frame.
             Node::FlushDestroyed();
         },
         false},
        {"the shadow moves",
         [&] {
             shadow.SetDistance({3, -3});
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Frame();
        EXPECT_EQ(Differing(), 0);
        // False makes no claim about the area; such a step checks the picture only.
        if (step.small) {
            const SDL_Rect drawn = partial->LastRedrawn();
            // The limit is a quarter of the window, 22500 pixels. The pulsing button covers about
            // 168 by 50, some 8500, while the panel alone has 220 by 120 = 26400 and could not
            // pass.
            EXPECT_LT(drawn.w * drawn.h, 300 * 300 / 4)
                << drawn.x << "," << drawn.y << " " << drawn.w << "x" << drawn.h;
        }
    }
}

// Text scaling in is not rendered at every size on the way; once the size holds, both windows show
// what a window drawing the still scene afresh shows, byte for byte. The parent's own scale of 1.5
// makes the settled size other than the text's own size.
TEST_F(PartialRedraw, TextScalingInIsRenderedOnceItsSizeHolds) {
    Node& holder = canvas.Root().CreateChild("Holder");
    holder.SetBox({0, 0}, {0.5f, 0.5f}, {75, 75}, {100, 100});
    Label& title = Text(holder, "Title", {50, 50}, {90, 30}, "Round 3");
    for (float settled : {1.0f, 1.5f}) {
        SCOPED_TRACE(settled);
        const std::size_t before = partial->CachedTexts();
        for (int step = 1; step <= 12; ++step) {
            // For 1.5 the scale goes 0.125, 0.25 and so on up to exactly 1.5 at step 12.
            const float s = settled * static_cast<float>(step) / 12;
            holder.SetScale({s, s});
            Frame();
            ASSERT_EQ(Differing(), 0) << "step " << step;
        }
        // Twelve sizes were shown; a cached text for each would have added twelve.
        EXPECT_LE(partial->CachedTexts(), before + 3) << "not a text for each size";
        // The scale equals that of the frame before for the first time here, which is what lets
        // the text settle.
        Frame();  // held still
        EXPECT_EQ(Differing(), 0);
        // This window has no earlier frames, so nothing from the scaling can linger in it. It
        // draws the layout that the last Frame left.
        auto fresh = SdlRenderer::CreateWindowed("fresh", 300, 300, false, WindowDrawing::Software);
        ASSERT_NE(fresh, nullptr);
        fresh->Render(canvas);
        SDL_Surface* a = SDL_GetWindowSurface(partial->Window());
        SDL_Surface* b = SDL_GetWindowSurface(fresh->Window());
        ASSERT_TRUE(a && b && a->h == b->h && a->pitch == b->pitch);
        int differing = 0;
        // Counts rows, not pixels, and compares all four bytes of a pixel, including the one
        // Differing masks out. Padding behind the row is left out.
        for (int y = 0; y < a->h; ++y)
            differing += std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                                     static_cast<const Uint8*>(b->pixels) + y * b->pitch, a->w * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows differing";
        // Gives the second pass a text that has not been drawn before, so it cannot profit from
        // the first pass's cached one.
        title.SetText(settled == 1.0f ? "Round 4" : "Round 3");
    }
}

TEST_F(PartialRedraw, AWindowThatLostItsPictureIsShownWholeAgain) {
    Label& clock = Text(canvas.Root(), "Clock", {75, 75}, {60, 20}, "0:59");
    Frame();
    // The desktop dropped what the window showed (another window lay over it).
    SDL_Surface* shown = SDL_GetWindowSurface(partial->Window());
    // Only this window is wiped; the other draws everything in each frame anyway.
    SDL_FillRect(shown, nullptr, 0);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(partial->Window());
    SDL_PushEvent(&exposed);
    // By itself this would redraw just the label's surroundings; the exposure has to widen that to
    // the whole window.
    clock.SetText("0:58");
    Frame();
    EXPECT_EQ(Differing(), 0);
    // The SDL event queue is shared by the whole process, so a leftover event would reach later
    // tests.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(PartialRedraw, AResizedWindowIsDrawnWholeAtItsNewSize) {
    Box(canvas.Root(), "Panel", {75, 75}, {100, 60}, "#5B57D9").cornerRadius = 10;
    Frame();
    SDL_SetWindowSize(partial->Window(), 200, 260);
    // Both are resized, since Differing returns -1 for surfaces of unequal size.
    SDL_SetWindowSize(whole->Window(), 200, 260);
    Frame();
    EXPECT_EQ(partial->Width(), 200);
    EXPECT_EQ(partial->Height(), 260);
    const SDL_Rect drawn = partial->LastRedrawn();
    EXPECT_EQ(drawn.w * drawn.h, 200 * 260);
    EXPECT_EQ(Differing(), 0);
}

}  // namespace
