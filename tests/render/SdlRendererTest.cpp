// Tests of the software renderer through the PNGs it writes, of input translation, and of the frame
// loop's render-on-change.
#include "platform/core/MainThreadQueue.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/SdlInput.h"
#include "platform/render/SdlRenderer.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Picture.h"
#include "platform/ui/RectMask.h"
#include "support/FakeTime.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace Platform;

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel At(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool Near(Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
}

class Offscreen : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        folder = std::filesystem::temp_directory_path() / ("vorlo-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        renderer = SdlRenderer::CreateOffscreen(400, 400);
        ASSERT_NE(renderer, nullptr);
        canvas.SetReferenceResolution({200, 200}, 0);  // drawn at twice the reference size
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    SDL_Surface* Shot(const Node* node = nullptr) {
        const std::string path = (folder / "shot.png").string();
        EXPECT_TRUE(renderer->Screenshot(canvas, node, path));
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (loaded) SDL_FreeSurface(loaded);
        return rgba;
    }
    Image& Box(const std::string& name, Vec2 center, Vec2 size, const char* hex) {
        Node& n = canvas.Root().CreateChild(name);
        n.SetBox({0, 0}, {0.5f, 0.5f}, center, size);
        auto& image = n.AddComponent<Image>();
        image.color = *Color::FromHex(hex);
        return image;
    }

    std::filesystem::path folder;
    std::unique_ptr<SdlRenderer> renderer;
    Canvas canvas;
};

}  // namespace

TEST_F(Offscreen, DrawsCirclesFillsAndTextWithYUp) {
    Box("Avatar", {100, 150}, {80, 80}, "#E5484D").cornerRadius = -1;  // a circle near the top
    Image& bar = Box("Timer", {100, 40}, {160, 20}, "#2FBF71");
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = 0.5f;
    Image& pie = Box("Pie", {40, 90}, {40, 40}, "#FFB23F");
    pie.fillMethod = FillMethod::Radial;
    pie.fillAmount = 0.25f;  // the top-right quarter
    Node& text = canvas.Root().CreateChild("Text");
    text.SetBox({0, 0}, {0.5f, 0.5f}, {150, 90}, {80, 40});
    auto& label = text.AddComponent<Label>();
    label.text = "Hi";
    label.fontSize = 30;
    label.bold = true;

    SDL_Surface* s = Shot();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 400);
    EXPECT_TRUE(
        Near(At(s, 200, 100), 0xE5, 0x48, 0x4D));         // circle centre (y up: near the top of the picture)
    EXPECT_TRUE(Near(At(s, 126, 26), 0x14, 0x12, 0x3A));  // inside its box, outside the circle
    int blended = 0;                                      // the rim, on the diagonal, is soft
    for (int y = 38; y < 48; ++y) {
        for (int x = 252; x < 262; ++x) blended += At(s, x, y).r > 0x30 && At(s, x, y).r < 0xD0 ? 1 : 0;
    }
    EXPECT_GT(blended, 0);
    EXPECT_TRUE(Near(At(s, 80, 320), 0x2F, 0xBF, 0x71));  // left half of the bar is filled
    EXPECT_TRUE(Near(At(s, 300, 320), 0x14, 0x12, 0x3A));
    EXPECT_TRUE(Near(At(s, 100, 200), 0xFF, 0xB2, 0x3F));  // pie: top right
    EXPECT_TRUE(Near(At(s, 60, 240), 0x14, 0x12, 0x3A));   // pie: bottom left stays empty
    int bright = 0;
    for (int y = 160; y < 240; ++y) {
        for (int x = 220; x < 380; ++x) bright += At(s, x, y).r > 200 && At(s, x, y).b > 200 ? 1 : 0;
    }
    EXPECT_GT(bright, 50);  // white glyphs
    SDL_FreeSurface(s);
}

TEST_F(Offscreen, TranslucentRoundedPanelBlendsExactlyOnceInsideItsCorners) {
    Box("Panel", {100, 100}, {160, 100}, "#5B57D980").cornerRadius = 20;  // 320 × 200 pixels, corners of 40
    SDL_Surface* s = Shot();
    ASSERT_NE(s, nullptr);
    // Half of #5B57D9 over the background; a gap or an overlap in the mesh shows as another colour.
    int wrong = 0;
    for (int y = 104; y <= 296; y += 4) {
        for (int x = 44; x <= 356; x += 4) {
            const float cx = std::clamp(static_cast<float>(x), 80.0f, 320.0f);
            const float cy = std::clamp(static_cast<float>(y), 140.0f, 260.0f);
            if (std::hypot(x - cx, y - cy) > 37) continue;  // outside a corner's arc or on its soft rim
            wrong += Near(At(s, x, y), 0x38, 0x35, 0x8A) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(Near(At(s, 44, 104), 0x14, 0x12, 0x3A));  // cut off by the top-left corner
    SDL_FreeSurface(s);
}

TEST_F(Offscreen, OutlineAlongOneAxisDarkensAsItsFourCopiesDo) {
    Image& box = Box("Card", {100, 100}, {100, 60}, "#5B57D9");
    auto& outline = box.GetNode().AddComponent<Outline>();
    outline.color = {0, 0, 0, 0.3f};
    outline.distance = {0, -10};  // two copies 20 pixels below, two above
    SDL_Surface* s = Shot();
    ASSERT_NE(s, nullptr);
    // The background under two copies of 30 % black: 0.7 × 0.7 of it.
    EXPECT_TRUE(Near(At(s, 200, 270), 0x0A, 0x09, 0x1C));
    EXPECT_TRUE(Near(At(s, 200, 130), 0x0A, 0x09, 0x1C));
    EXPECT_TRUE(Near(At(s, 200, 200), 0x5B, 0x57, 0xD9));
    EXPECT_TRUE(Near(At(s, 200, 290), 0x14, 0x12, 0x3A));
    SDL_FreeSurface(s);
}

TEST_F(Offscreen, ShapesAndTextBlendedInMemoryMatchTheirTriangles) {
    // Over a gradient (still drawn as triangles) so every blend meets a different background: a
    // translucent panel with its outline, an opaque circle, a turned translucent box, an opaque
    // button, one hanging off the screen and a translucent one cut by a mask.
    Image& back = Box("Back", {100, 100}, {200, 200}, "#FFFFFF");
    auto& gradient = back.GetNode().AddComponent<Gradient>();
    gradient.gradient.colorKeys = {{*Color::FromHex("#E5484D"), 0}, {*Color::FromHex("#2F3FBF"), 1}};
    gradient.gradient.alphaKeys = {{1, 0}, {0.6f, 1}};
    Image& panel = Box("Panel", {100, 110}, {150.3f, 90.7f}, "#22205AEB");
    panel.cornerRadius = 12;
    auto& outline = panel.GetNode().AddComponent<Outline>();
    outline.color = *Color::FromHex("#0A08224D");
    outline.distance = {0, -5};
    Box("Avatar", {40.4f, 40.2f}, {37, 37}, "#3A3880").cornerRadius = -1;
    Image& turned = Box("Turned", {150, 40}, {50, 30}, "#FFB23F99");
    turned.cornerRadius = 6;
    turned.GetNode().SetRotation(30);
    Box("Button", {100, 100}, {120, 30}, "#FFB23F").cornerRadius = 8;
    Box("Hanging", {-3.3f, 195.6f}, {40, 30}, "#5B57D9C0").cornerRadius = 9;  // off the top-left corner
    Image& mask = Box("Mask", {100, 170}, {60, 20}, "#00000000");
    mask.GetNode().AddComponent<RectMask>();
    Node& cut = mask.GetNode().CreateChild("Cut");
    cut.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {20, 0}, {60, 40});
    auto& cutImage = cut.AddComponent<Image>();
    cutImage.color = *Color::FromHex("#2FBF71B0");
    cutImage.cornerRadius = 10;

    // Text: tinted and translucent over the panel, and white with an outline over the gradient.
    Node& title = canvas.Root().CreateChild("Title");
    title.SetBox({0, 0}, {0.5f, 0.5f}, {100.3f, 120.6f}, {140, 40});
    auto& titleLabel = title.AddComponent<Label>();
    titleLabel.text = "Vorlo Wg";
    titleLabel.fontSize = 27;
    titleLabel.bold = true;
    titleLabel.color = *Color::FromHex("#FFB23FD0");
    Node& note = canvas.Root().CreateChild("Note");
    note.SetBox({0, 0}, {0.5f, 0.5f}, {60, 185}, {110, 20});
    note.AddComponent<Label>().text = "beat your friends";
    auto& noteOutline = note.AddComponent<Outline>();
    noteOutline.color = {0, 0, 0, 0.5f};
    noteOutline.distance = {1, -1};

    renderer->spanFills = false;
    SDL_Surface* triangles = Shot();
    renderer->spanFills = true;
    SDL_Surface* spans = Shot();
    ASSERT_NE(triangles, nullptr);
    ASSERT_NE(spans, nullptr);
    // The same pixels, allowing a step or two of rounding on an edge.
    int worst = 0, differing = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const Pixel a = At(triangles, x, y), b = At(spans, x, y);
            const int d = std::max(
                {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            worst = std::max(worst, d);
            differing += d > 0 ? 1 : 0;
        }
    }
    EXPECT_LE(worst, 2);
    EXPECT_LE(differing, 400);  // a few rims' worth at most
    // And the picture is the one meant: the button opaque, the cut shape only inside its mask.
    EXPECT_TRUE(Near(At(spans, 200, 200), 0xFF, 0xB2, 0x3F));
    EXPECT_GT(At(spans, 220, 60).g, At(spans, 275, 60).g + 40);  // green inside the mask, not beyond
    SDL_FreeSurface(triangles);
    SDL_FreeSurface(spans);
}

TEST_F(Offscreen, PiesDrawnInMemoryMatchTheirTriangles) {
    // A countdown's pie at every stage (less than a quarter turn, past a half, nearly whole), round
    // and square, opaque and translucent, turned, with a shadow, over a gradient so every blend meets a
    // different background; one cut by a mask.
    Image& back = Box("Back", {100, 100}, {200, 200}, "#FFFFFF");
    auto& gradient = back.GetNode().AddComponent<Gradient>();
    gradient.gradient.colorKeys = {{*Color::FromHex("#E5484D"), 0}, {*Color::FromHex("#2F3FBF"), 1}};
    struct Pie {
        Vec2 center, size;
        float fill, radius, turn;
        const char* color;
    };
    const Pie pies[] = {{{40.3f, 40.6f}, {60, 60}, 0.07f, -1, 0, "#FFB23F"},
                        {{110, 45.2f}, {70.4f, 70.4f}, 0.3f, -1, 0, "#5B57D9C0"},
                        {{165.5f, 40}, {50, 50}, 0.5f, 0, 0, "#2FBF71"},
                        {{45, 120.7f}, {64, 48}, 0.62f, 0, 0, "#FFB23F80"},
                        {{120.2f, 115}, {66, 66}, 0.9f, -1, 25, "#3DD6F5"},
                        {{170, 160}, {40.6f, 40.6f}, 0.999f, -1, 0, "#FFFFFF"},
                        {{60, 175}, {36, 36}, 0.45f, 8, 0, "#E5484DE0"}};
    for (const Pie& pie : pies) {
        Image& image = Box("Pie", pie.center, pie.size, pie.color);
        image.fillMethod = FillMethod::Radial;
        image.fillAmount = pie.fill;
        image.cornerRadius = pie.radius;
        image.GetNode().SetRotation(pie.turn);
    }
    auto& shadow = canvas.Root().FindChild("Pie")->AddComponent<Outline>();
    shadow.color = *Color::FromHex("#0A08224D");
    shadow.distance = {0, -3};
    Image& mask = Box("Mask", {150, 180}, {30, 20}, "#00000000");
    mask.GetNode().AddComponent<RectMask>();
    Node& cut = mask.GetNode().CreateChild("Cut");
    cut.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {8, 3}, {50, 50});
    auto& cutImage = cut.AddComponent<Image>();
    cutImage.color = *Color::FromHex("#2FBF71B0");
    cutImage.fillMethod = FillMethod::Radial;
    cutImage.fillAmount = 0.7f;
    cutImage.cornerRadius = -1;

    renderer->spanFills = false;
    SDL_Surface* triangles = Shot();
    renderer->spanFills = true;
    SDL_Surface* spans = Shot();
    ASSERT_NE(triangles, nullptr);
    ASSERT_NE(spans, nullptr);
    // The very same pixels.
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const Pixel a = At(triangles, x, y), b = At(spans, x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    // And the picture is the one meant: the opaque half pie filled on its right, empty on its left.
    EXPECT_TRUE(Near(At(spans, 345, 320), 0x2F, 0xBF, 0x71));
    EXPECT_FALSE(Near(At(spans, 315, 320), 0x2F, 0xBF, 0x71));
    SDL_FreeSurface(triangles);
    SDL_FreeSurface(spans);
}

TEST_F(Offscreen, WhatOpaqueShapesPaintOverIsLeftOutToTheSamePixels) {
    // Beneath a window's opaque backdrop: a translucent full-screen fade, an earlier window's own
    // backdrop of the same size, a panel, text across the backdrop's edge, a picture and a gradient;
    // over it a panel with a shadow, text and opaque shapes whose shadows show only around them. A second
    // backdrop inside a clip and a faded one do not cover; the rim of the screen-sized one still blends over
    // what lies beneath, cleared afresh each frame.
    Image& fade = Box("Fade", {100, 100}, {200, 200}, "#FF000080");
    Box("Earlier", {100, 100}, {200, 200}, "#3A3880");
    Box("Panel", {60, 60}, {80, 50}, "#22205AEB").cornerRadius = 12;
    Node& edgeText = canvas.Root().CreateChild("EdgeText");
    edgeText.SetBox({0, 0}, {0.5f, 0.5f}, {185, 100}, {60, 30});
    edgeText.AddComponent<Label>().text = "cut off";
    Image& grad = Box("Gradient", {150, 150}, {40, 40}, "#FFFFFF");
    grad.GetNode().AddComponent<Gradient>().gradient.colorKeys = {{*Color::FromHex("#E5484D"), 0},
                                                                  {*Color::FromHex("#2F3FBF"), 1}};
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = 2;
    picture->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    Box("Picture", {40, 160}, {30, 30}, "#FFFFFF").picture = picture;
    Box("Backdrop", {100, 100}, {200, 200}, "#14123A");
    Image& over = Box("Over", {100, 120}, {150, 60}, "#22205AEB");
    over.cornerRadius = 16;
    auto& shadow = over.GetNode().AddComponent<Outline>();
    shadow.color = *Color::FromHex("#0A08224D");
    shadow.distance = {0, -5};
    Node& title = canvas.Root().CreateChild("Title");
    title.SetBox({0, 0}, {0.5f, 0.5f}, {100, 120}, {140, 40});
    title.AddComponent<Label>().text = "Vorlo Wg";
    // Opaque shapes with shadows: along one axis, diagonal, turned, and one cut by a mask.
    const auto shadowed = [&](Image& image, Vec2 distance) {
        auto& o = image.GetNode().AddComponent<Outline>();
        o.color = *Color::FromHex("#0A08224D");
        o.distance = distance;
    };
    Image& answer = Box("Answer", {100, 60}, {150.4f, 30.3f}, "#22205A");
    answer.cornerRadius = 8;
    shadowed(answer, {0, -3});
    Image& chip = Box("Chip", {40.3f, 100.6f}, {33, 33}, "#FFB23F");
    chip.cornerRadius = -1;
    shadowed(chip, {2, -2});
    Image& tilted = Box("Tilted", {160, 160}, {40, 25}, "#5B57D9");
    tilted.cornerRadius = 6;
    tilted.GetNode().SetRotation(20);
    shadowed(tilted, {0, -4});
    Image& window = Box("Window", {170, 80}, {30, 40}, "#00000000");
    window.GetNode().AddComponent<RectMask>();
    Node& inside = window.GetNode().CreateChild("Inside");
    inside.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {5, 0}, {40, 30});
    Image& insideImage = inside.AddComponent<Image>();
    insideImage.color = *Color::FromHex("#2FBF71");
    insideImage.cornerRadius = 10;
    shadowed(insideImage, {0, -6});
    // Drawn last through the rasteriser inside a mask, so a frame ends with the surface clipped.
    Image& mask = Box("Mask", {150, 30}, {40, 20}, "#00000000");
    mask.GetNode().AddComponent<RectMask>();
    Node& masked = mask.GetNode().CreateChild("Masked");
    masked.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 40});
    masked.AddComponent<Image>().color = Color::White();
    masked.AddComponent<Gradient>().gradient.colorKeys = {{*Color::FromHex("#FFB23F"), 0},
                                                          {*Color::FromHex("#2FBF71"), 1}};
    const auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        renderer->skipCovered = false;
        SDL_Surface* all = Shot();
        renderer->skipCovered = true;
        SDL_Surface* skipped = Shot();
        ASSERT_NE(all, nullptr);
        ASSERT_NE(skipped, nullptr);
        int differing = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                const Pixel a = At(all, x, y), b = At(skipped, x, y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
        SDL_FreeSurface(all);
        SDL_FreeSurface(skipped);
    };
    // Rows of a list: opaque rounded shapes over the translucent panel, each a cover of its own.
    for (int row = 0; row < 4; ++row) {
        Image& item = Box("Row" + std::to_string(row), {100, 40.3f + 25.1f * static_cast<float>(row)},
                          {170.6f, 21}, "#22205A");
        item.cornerRadius = row == 3 ? 40 : 6;  // the last one round at its ends
    }
    same("screen-sized backdrop");
    fade.GetNode().SetSizeDelta({260, 260});
    canvas.Root().FindChild("Backdrop")->SetSizeDelta({230, 230});
    same("backdrop past the screen's edges");
    canvas.Root().FindChild("Backdrop")->AddComponent<OpacityGroup>().SetAlpha(0.99f);
    same("a backdrop faded a little covers nothing");
}

TEST_F(Offscreen, ScreenshotOfANodeIsCroppedToItAndFadedNodesAreSkipped) {
    Image& panel = Box("Panel", {50, 50}, {60, 40}, "#5B57D9");
    SDL_Surface* s = Shot(&panel.GetNode());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 120);
    EXPECT_EQ(s->h, 80);
    EXPECT_TRUE(Near(At(s, 60, 40), 0x5B, 0x57, 0xD9));
    SDL_FreeSurface(s);

    panel.GetNode().AddComponent<OpacityGroup>().SetAlpha(0);
    s = Shot();
    EXPECT_TRUE(Near(At(s, 100, 300), 0x14, 0x12, 0x3A));
    SDL_FreeSurface(s);
}

TEST(SdlInput, MouseAndFingersTapButtons) {
    Canvas canvas;
    canvas.SetReferenceResolution({100, 100}, 0);
    canvas.SetScreenSize(200, 200);
    Node& node = canvas.Root().CreateChild("B");
    node.SetBox({0, 1}, {0, 1}, {0, 0}, {50, 50});  // top-left quarter
    node.SetPivot({0, 1});
    node.AddComponent<Image>();
    int clicks = 0;
    node.AddComponent<Button>().onClick.Add([&] { ++clicks; });
    canvas.Layout();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 20;
    e.button.y = 20;
    SdlInput::Handle(e, canvas, nullptr);
    e.type = SDL_MOUSEBUTTONUP;
    SdlInput::Handle(e, canvas, nullptr);
    EXPECT_EQ(clicks, 1);

    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.9f;  // bottom right: misses
    e.tfinger.y = 0.9f;
    SdlInput::Handle(e, canvas, nullptr);
    e.type = SDL_FINGERUP;
    SdlInput::Handle(e, canvas, nullptr);
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = 0.1f;
    e.tfinger.y = 0.1f;
    SdlInput::Handle(e, canvas, nullptr);
    e.type = SDL_FINGERUP;
    SdlInput::Handle(e, canvas, nullptr);
    EXPECT_EQ(clicks, 2);

    e.type = SDL_QUIT;
    EXPECT_FALSE(SdlInput::Handle(e, canvas, nullptr));
}

TEST(FrameLoop, DrawsOnlyWhenSomethingChangedAndRunsTheFrameInOrder) {
    Canvas canvas;
    HeadlessRenderer renderer(1080, 1920);
    FrameLoop loop(canvas, renderer);
    Node& node = canvas.Root().CreateChild("Badge");
    auto& group = node.AddComponent<OpacityGroup>();
    std::vector<std::string> order;
    loop.pollInput = [&] {
        order.push_back("input");
        return true;
    };
    loop.onFrame = [&](double) { order.push_back("frame"); };
    // The frame's own time comes last, with whether it drew (what --frame-times writes).
    std::vector<bool> done;
    loop.onFrameDone = [&](double seconds, bool drew) {
        EXPECT_GE(seconds, 0);
        order.push_back("done");
        done.push_back(drew);
    };
    MainThreadQueue::Instance().Post([&] { order.push_back("queue"); });

    EXPECT_TRUE(loop.RunFrame(1.0 / 60));  // first frame draws
    EXPECT_EQ(order, (std::vector<std::string>{"input", "queue", "frame", "done"}));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(loop.RunFrame(1.0 / 60));  // idle: nothing new
    EXPECT_EQ(renderer.Frames(), 1);
    EXPECT_EQ(done, (std::vector<bool>{true, false, false, false, false, false, false, false, false, false,
                                       false}));

    TweenScheduler::Instance().To(1.0f, 0.0f, 0.1, [&group](const float& a) { group.SetAlpha(a); });
    int drawn = 0;
    for (int i = 0; i < 20; ++i) drawn += loop.RunFrame(1.0 / 60) ? 1 : 0;
    EXPECT_GE(drawn, 6);  // each frame of the fade
    EXPECT_LE(drawn, 8);  // and not after it ended
    EXPECT_FLOAT_EQ(group.Alpha(), 0.0f);
}

// Text drawn stretched while its size changed is drawn exactly on the next frame, though nothing
// changed in between; then the loop idles again. Near its own size it is never stretched.
TEST_F(Offscreen, TextLastDrawnStretchedGetsOneMoreFrame) {
    FrameLoop loop(canvas, *renderer);
    Node& title = canvas.Root().CreateChild("Title");
    title.SetBox({0, 0}, {0.5f, 0.5f}, {100, 100}, {180, 40});
    title.AddComponent<Label>().text = "Round 3";
    EXPECT_TRUE(loop.RunFrame(1.0 / 60));
    EXPECT_FALSE(loop.RunFrame(1.0 / 60));
    title.SetScale({0.5f, 0.5f});
    EXPECT_TRUE(loop.RunFrame(1.0 / 60));
    EXPECT_TRUE(loop.RunFrame(1.0 / 60)) << "the same picture, with its text exact";
    EXPECT_FALSE(loop.RunFrame(1.0 / 60));
    // A pulse of a few per cent around the text's own size is always drawn exact: no second frame.
    for (float pulse : {1.0f, 1.05f, 1.0f}) {
        title.SetScale({pulse, pulse});
        EXPECT_TRUE(loop.RunFrame(1.0 / 60));
        EXPECT_FALSE(loop.RunFrame(1.0 / 60)) << "pulse " << pulse;
    }
}

// A downloaded avatar on a circle: the soft rim reaches just past the box, where a texture has no
// coordinates; the picture is drawn all the same, square or round, and tinted by the image's colour.
TEST_F(Offscreen, PicturesAreDrawnOnRoundAndSquareShapes) {
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = 4;
    for (int i = 0; i < 16; ++i) picture->rgba.insert(picture->rgba.end(), {0x2F, 0xBF, 0x71, 0xFF});
    Image& round = Box("Avatar", {60, 100}, {80, 80}, "#FFFFFF");
    round.cornerRadius = -1;
    round.SetPicture(picture);
    Image& square = Box("Square", {150, 100}, {60, 60}, "#FF0000");
    square.SetPicture(picture);

    SDL_Surface* s = Shot();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Near(At(s, 120, 200), 0x2F, 0xBF, 0x71));  // the circle's centre shows the picture
    EXPECT_TRUE(Near(At(s, 44, 124), 0x14, 0x12, 0x3A));   // its box's corner stays empty
    EXPECT_TRUE(Near(At(s, 300, 200), 0x2F, 0x00, 0x00));  // red tint times green picture
    SDL_FreeSurface(s);
}

TEST(FrameLoop, AStallStepsAnimationsByTheLimitButHandsBehavioursAndTimersTheWholeFrame) {
    Canvas canvas;
    HeadlessRenderer renderer(1080, 1920);
    FrameLoop loop(canvas, renderer);
    loop.tweenStepLimit = FrameLoop::defaultTweenStepLimit;
    double seenByFrame = 0;
    loop.onFrame = [&](double seconds) { seenByFrame = seconds; };
    float value = 0;
    TweenScheduler::Instance().To(0.0f, 1.0f, 1.0, [&value](const float& v) { value = v; });
    // A timer is game timekeeping: what waits on it must not be late after a stall.
    bool rang = false;
    TweenScheduler::Instance().Delay(0.4, [&rang] { rang = true; });
    loop.RunFrame(0);    // the tween and the timer join
    loop.RunFrame(0.5);  // a half-second stall
    EXPECT_NEAR(value, 1.0f / 15, 1e-5);
    EXPECT_DOUBLE_EQ(seenByFrame, 0.5);
    EXPECT_TRUE(rang);
    TweenScheduler::Instance().KillAll();
}

// A label whose text changes every second (a clock) keeps the textures of what it shows now, not one
// for every second it ever showed; text still on screen keeps its texture however long it stands.
TEST_F(Offscreen, TextNotDrawnForAWhileGivesItsTextureBack) {
    auto time = Testing::FakeTime::Install();
    Node& still = canvas.Root().CreateChild("Title");
    still.SetBox({0, 0}, {0.5f, 0.5f}, {100, 150}, {180, 40});
    still.AddComponent<Label>().text = "Vorlo";
    Node& clock = canvas.Root().CreateChild("Clock");
    clock.SetBox({0, 0}, {0.5f, 0.5f}, {100, 50}, {180, 40});
    auto& ticking = clock.AddComponent<Label>();
    for (int second = 0; second < 60; ++second) {
        ticking.text = "0h " + std::to_string(59 - second) + "s";
        renderer->Render(canvas);
        time->Advance(std::chrono::seconds(1));
    }
    EXPECT_LE(renderer->CachedTexts(), 12u) << "about ten seconds' worth and the title";
    EXPECT_GE(renderer->CachedTexts(), 2u);
    SDL_Surface* s = Shot();  // the title, drawn all along, still draws
    ASSERT_NE(s, nullptr);
    int inked = 0;  // pixels of the title's box that are not the background
    for (int y = 62; y < 138; ++y)
        for (int x = 22; x < 378; ++x) inked += Near(At(s, x, y), 0x14, 0x12, 0x3A) ? 0 : 1;
    EXPECT_GT(inked, 50);
    SDL_FreeSurface(s);
}

// Sizes tried once (text shrinking to fit) are closed after a while; what is still drawn stays open,
// and a closed size measures the same when it is opened again.
TEST(SdlFontMetricsTest, SizesUnusedForAWhileAreClosedAndReopenTheSame) {
    auto time = Testing::FakeTime::Install();
    Platform::SdlFontMetrics metrics;
    metrics.widthCacheLimit = 0;  // every measure goes to the font
    const float wide = metrics.Width("Joining Game", 31, true);
    ASSERT_GT(wide, 0);
    for (int size = 20; size < 30; ++size) metrics.Width("Joining Game", static_cast<float>(size), false);
    EXPECT_EQ(metrics.OpenFonts(), 11u);
    for (int second = 0; second < 11; ++second) {
        time->Advance(std::chrono::milliseconds(1000));
        metrics.Width("12:59", 24, false);  // a clock redrawn every second
    }
    EXPECT_EQ(metrics.OpenFonts(), 1u);
    EXPECT_FLOAT_EQ(metrics.Width("Joining Game", 31, true), wide);
    EXPECT_EQ(metrics.OpenFonts(), 2u);
}

// Widths and line heights measured once come back the same without an open size, so sizes close
// while the screen only redraws what it has measured; a new text opens its size again.
TEST(SdlFontMetricsTest, MeasuredRunsComeBackTheSameWithNoSizeOpen) {
    auto time = Testing::FakeTime::Install();
    Platform::SdlFontMetrics cached, direct;
    direct.widthCacheLimit = 0;
    const struct {
        const char* text;
        float size;
        bool bold;
    } runs[] = {{"Joining Game", 31, true},    {"Joining Game", 31, false}, {"Joining Game", 24, true},
                {"Joining Game", 31.4f, true}, {"12:59", 24, false},        {"", 20, false}};
    for (const auto& run : runs)
        EXPECT_FLOAT_EQ(cached.Width(run.text, run.size, run.bold),
                        direct.Width(run.text, run.size, run.bold))
            << run.text << " " << run.size;
    for (float size : {24.0f, 31.0f, 31.4f})
        EXPECT_FLOAT_EQ(cached.LineHeight(size), direct.LineHeight(size));
    time->Advance(std::chrono::seconds(11));
    cached.CloseUnused();
    EXPECT_EQ(cached.OpenFonts(), 0u);
    for (const auto& run : runs)
        EXPECT_FLOAT_EQ(cached.Width(run.text, run.size, run.bold),
                        direct.Width(run.text, run.size, run.bold))
            << run.text << " " << run.size;
    for (float size : {24.0f, 31.0f, 31.4f})
        EXPECT_FLOAT_EQ(cached.LineHeight(size), direct.LineHeight(size));
    EXPECT_EQ(cached.OpenFonts(), 0u) << "nothing new was measured";
    EXPECT_FLOAT_EQ(cached.Width("12:58", 24, false), direct.Width("12:58", 24, false));
    EXPECT_EQ(cached.OpenFonts(), 1u);

    cached.widthCacheLimit = 2;  // a full cache starts again, and still answers right
    for (const auto& run : runs)
        EXPECT_FLOAT_EQ(cached.Width(run.text, run.size, run.bold),
                        direct.Width(run.text, run.size, run.bold))
            << run.text << " " << run.size;
}
