// One frame of the UI engine (input, queue, behaviour updates, tweens, layout, the render-on-change
// check; the renderer draws nothing) on a busy 2,000-node screen: twenty list panels of rows (images,
// labels, vertical and horizontal layout groups) and sparks over them, with 50 tweens running:
// sparks drifting, panels fading, icons pulsing, scores flashing and rows growing inside their list.
// Baselines in the same run: the same screen standing still, and a full relayout of every node
// each frame, which is what the tweened frame would cost without dirty layout.
#include "BenchReport.h"

#include "platform/core/Log.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/OpacityGroup.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Platform;

namespace {

constexpr int panelCount = 20, rowsPerPanel = 19, sparkCount = 59;
constexpr int width = 1080, height = 2340;
constexpr int frames = 600;
constexpr double frameSeconds = 1.0 / 60.0;

struct Screen {
    std::vector<Node*> panels;
    std::vector<Node*> rows;
    std::vector<Node*> sparks;
};

int CountNodes(const Node& node) {
    int count = 1;
    for (const auto& child : node.Children()) count += CountNodes(*child);
    return count;
}

Image& AddImage(Node& node, const char* hex, float cornerRadius) {
    auto& image = node.AddComponent<Image>();
    image.color = *Color::FromHex(hex);
    image.cornerRadius = cornerRadius;
    return image;
}

Label& AddLabel(Node& node, std::string text, float size, bool bold) {
    auto& label = node.AddComponent<Label>();
    label.text = std::move(text);
    label.fontSize = size;
    label.bold = bold;
    label.wrap = false;
    label.shrinkToFit = true;
    return label;
}

Screen Build(Node& root) {
    Screen screen;
    Node& main = root.CreateChild("Leaderboards");
    main.Stretch();
    main.AddComponent<OpacityGroup>();
    for (int p = 0; p < panelCount; ++p) {
        Node& panel = main.CreateChild("Panel" + std::to_string(p));
        const Vec2 anchor{0.125f + 0.25f * static_cast<float>(p % 4),
                          0.9f - 0.2f * static_cast<float>(p / 4)};
        panel.SetBox(anchor, {0.5f, 0.5f}, {0, 0}, {250, 370});
        AddImage(panel, "#22205AEB", 24);
        panel.AddComponent<OpacityGroup>();
        auto& list = panel.AddComponent<VerticalLayoutGroup>();
        list.padding = {8, 8, 8, 8};
        list.spacing = 2;
        list.controlChildWidth = true;
        Node& header = panel.CreateChild("Header");
        header.SetSizeDelta({0, 24});
        AddLabel(header, "League " + std::to_string(p + 1), 20, true);
        for (int r = 0; r < rowsPerPanel; ++r) {
            Node& row = panel.CreateChild("Row" + std::to_string(r));
            row.SetSizeDelta({0, 16});
            AddImage(row, r % 2 ? "#2A2870" : "#302E80", 4);
            auto& line = row.AddComponent<HorizontalLayoutGroup>();
            line.spacing = 4;
            line.controlChildHeight = true;
            Node& icon = row.CreateChild("Avatar");
            icon.SetSizeDelta({16, 16});
            AddImage(icon, "#3A3880", -1);
            Node& name = row.CreateChild("Name");
            name.SetSizeDelta({120, 16});
            AddLabel(name, "Player " + std::to_string(p * rowsPerPanel + r), 14, false);
            Node& score = row.CreateChild("Score");
            score.SetSizeDelta({60, 16});
            AddLabel(score, std::to_string(9000 - 37 * r), 14, true).horizontalAlign = HorizontalAlign::Right;
            Node& badge = row.CreateChild("Badge");
            badge.SetSizeDelta({16, 16});
            AddImage(badge, "#FFB23F", 3);
            screen.rows.push_back(&row);
        }
        screen.panels.push_back(&panel);
    }
    for (int s = 0; s < sparkCount; ++s) {
        Node& spark = main.CreateChild("Spark" + std::to_string(s));
        const float x = static_cast<float>((s * 37) % 100) / 100.0f,
                    y = static_cast<float>((s * 61) % 100) / 100.0f;
        spark.SetBox({x, y}, {0.5f, 0.5f}, {0, 0}, {12, 12});
        AddImage(spark, "#FFFFFFB0", -1);
        screen.sparks.push_back(&spark);
    }
    return screen;
}

// Fifty endless tweens of the kinds game screens run, each linked to the node it moves.
void StartTweens(const Screen& screen) {
    auto& tweens = TweenScheduler::Instance();
    for (int i = 0; i < 20; ++i) {
        Node* spark = screen.sparks[static_cast<std::size_t>(i)];
        const Vec2 from = spark->AnchoredPosition();
        tweens
            .To(from, from + Vec2{40, 120}, 1.0 + 0.05 * i,
                [spark](const Vec2& v) { spark->SetAnchoredPosition(v); })
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine)
            .Link(spark->Lifetime());
    }
    for (int i = 0; i < 10; ++i) {
        Node* panel = screen.panels[static_cast<std::size_t>(i)];
        auto* group = panel->GetComponent<OpacityGroup>();
        tweens.To(1.0f, 0.4f, 0.8 + 0.03 * i, [group](const float& a) { group->SetAlpha(a); })
            .SetLoops(-1, LoopType::Yoyo)
            .Link(panel->Lifetime());
    }
    for (int i = 0; i < 10; ++i) {
        Node* icon = screen.rows[static_cast<std::size_t>(i * 31)]->FindChild("Avatar");
        tweens.To(Vec2{1, 1}, Vec2{1.3f, 1.3f}, 0.5, [icon](const Vec2& s) { icon->SetScale(s); })
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::OutQuad)
            .Link(icon->Lifetime());
    }
    for (int i = 0; i < 5; ++i) {
        auto* score =
            screen.rows[static_cast<std::size_t>(i * 53 + 7)]->FindChild("Score")->GetComponent<Label>();
        tweens
            .To(Color::White(), *Color::FromHex("#FFB23F"), 0.6,
                [score](const Color& c) { score->SetColor(c); })
            .SetLoops(-1, LoopType::Yoyo)
            .Link(score->GetNode().Lifetime());
    }
    for (int i = 0; i < 5; ++i) {
        // A row growing in its list: the list lays its rows out again, as a screen asks it to.
        Node* row = screen.rows[static_cast<std::size_t>(i * 71 + 3)];
        Node* list = row->Parent();
        tweens
            .To(16.0f, 40.0f, 0.7,
                [row, list](const float& h) {
                    row->SetSizeDelta({row->SizeDelta().x, h});
                    list->MarkLayoutDirty();
                })
            .SetLoops(-1, LoopType::Yoyo)
            .Link(row->Lifetime());
    }
}

double MsPerFrame(FrameLoop& loop, const std::function<void(int)>& beforeFrame = {}) {
    return Bench::BestOf(5,
                         [&] {
                             for (int i = 0; i < frames; ++i) {
                                 if (beforeFrame) beforeFrame(i);
                                 loop.RunFrame(frameSeconds);
                             }
                         }) /
           frames * 1e3;
}

}  // namespace

int main() {
    Log::SetConsoleLevel(LogLevel::Error);
    Canvas canvas;
    canvas.SetReferenceResolution({1080, 1920}, 0);
    HeadlessRenderer renderer(width, height);
    canvas.SetScreenSize(width, height);
    const Screen screen = Build(canvas.Root());
    const int nodes = CountNodes(canvas.Root()) - 1;  // the canvas's own root is no part of the screen
    FrameLoop loop(canvas, renderer);
    loop.RunFrame(frameSeconds);

    const double still = MsPerFrame(loop);
    const int drawnStill = renderer.Frames();
    // Every node laid out again each frame: a screen size that alternates by a pixel.
    const double full = MsPerFrame(loop, [&](int i) { canvas.SetScreenSize(width + i % 2, height); });
    canvas.SetScreenSize(width, height);
    StartTweens(screen);
    const std::size_t tweenCount = TweenScheduler::Instance().ActiveCount();
    const int drawnBefore = renderer.Frames();
    const double tweened = MsPerFrame(loop);
    const int drawnTweened = renderer.Frames() - drawnBefore;

    std::printf("ui_frame: %d nodes, %zu tweens running\n", nodes, tweenCount);
    Bench::Report("ui_frame.tweened", tweened, "ms/frame", "<= 1");
    Bench::Report("ui_frame.still", still, "ms/frame", "baseline");
    Bench::Report("ui_frame.full_relayout", full, "ms/frame", "baseline");
    Bench::Report("ui_frame.tweened_vs_full_relayout", tweened / full, "x full relayout", "<= 0.5");
    // Every tweened frame changes what is shown, so the frame loop must draw each one.
    return nodes == 2000 && tweenCount == 50 && drawnStill == 1 && drawnTweened == 5 * frames ? 0 : 1;
}
