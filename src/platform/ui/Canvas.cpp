// Canvas: scaling, safe area, and the update and layout passes over the live tree.
#include "platform/ui/Canvas.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace Platform {

// Owns the root node and converts between screen pixels, with y down from the top, and canvas
// units, with y up, through a single scale. Rescale derives that scale whenever the screen or
// reference size is set and marks the layout dirty, so the next Layout call applies it. Update
// walks the tree from the root and runs Start and Update on the enabled behaviours.
Canvas::Canvas() : root(std::make_unique<Node>("Canvas")), events(*this) {
    root->canvas = this;
    root->Stretch();
    Rescale();
}

Canvas::~Canvas() = default;

void Canvas::SetReferenceResolution(Vec2 size, float matchWidthOrHeight, bool turnsWithScreen) {
    // Sizes of at least 1 keep the divisions and logarithms in Rescale finite.
    reference = {std::max(1.0f, size.x), std::max(1.0f, size.y)};
    match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    turns = turnsWithScreen;
    Rescale();
}

void Canvas::SetScreenSize(int widthPixels, int heightPixels) {
    screen = {static_cast<float>(std::max(1, widthPixels)), static_cast<float>(std::max(1, heightPixels))};
    // Until a safe area has been set, it follows the whole screen.
    if (!safeAreaSet) safeArea = {0, 0, screen.x, screen.y};
    Rescale();
}

void Canvas::SetSafeArea(Rect pixelsFromTopLeft) {
    safeArea = pixelsFromTopLeft;
    safeAreaSet = true;
    root->MarkLayoutDirty();
    root->layoutDirty = true;
}

Rect Canvas::SafeAreaAnchors() const {
    const float left = std::clamp(safeArea.x / screen.x, 0.0f, 1.0f);
    const float right = std::clamp((safeArea.x + safeArea.width) / screen.x, 0.0f, 1.0f);
    const float top = std::clamp(safeArea.y / screen.y, 0.0f, 1.0f);
    const float bottom = std::clamp((safeArea.y + safeArea.height) / screen.y, 0.0f, 1.0f);
    // The y axis flips here, so the bottom edge gives the origin. On a screen 2000 high, a safe
    // area at y 100 with height 1850 gives y 0.025 and height 0.925.
    return {left, 1.0f - bottom, right - left, bottom - top};
}

void Canvas::Rescale() {
    Vec2 size = reference;
    float towardsHeight = match;
    if (turns && (screen.x > screen.y) != (size.x > size.y)) {
        std::swap(size.x, size.y);
        // Swapping the sides also swaps which one is matched: a match of 0, the width, becomes 1,
        // the height of the turned reference.
        towardsHeight = 1 - match;
    }
    // Blend of width and height matching, in log space so that doubling either side weighs the same.
    const float logWidth = std::log2(screen.x / size.x);
    const float logHeight = std::log2(screen.y / size.y);
    // With a match of 0.5, a screen twice as wide as the reference but equally high has logs 1 and
    // 0, so the scale is 2 to the power 0.5, about 1.41.
    scale = std::exp2(logWidth + (logHeight - logWidth) * towardsHeight);
    root->layoutDirty = true;
    root->MarkLayoutDirty();
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
    return {p.x / scale, (screen.y - p.y) / scale};
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    return {p.x * scale, screen.y - p.y * scale};
}

void Canvas::Layout() {
    root->Layout(Size(), Affine{}, false);
}

void Canvas::Update(double seconds) {
    UpdateNode(*root, seconds);
}

void Canvas::UpdateNode(Node& node, double seconds) {
    if (!node.active || node.destroyPending) return;
    for (std::size_t i = 0; i < node.components.size(); ++i) {
        Behaviour& c = *node.components[i];
        if (!c.enabled || !c.enableCalled || c.destroyed) continue;
        try {
            if (!c.started) {
                // Set before the call, so a Start that throws is not run again on the next frame.
                c.started = true;
                c.Start();
            }
            // Start may have switched it off.
            if (c.enabled && c.enableCalled && node.ActiveInHierarchy()) c.Update(seconds);
        } catch (const std::exception& e) {
            Log::Error("Behaviour on {} failed in Update: {}", node.Path(), e.what());
        } catch (...) {
            Log::Error("Behaviour on {} failed in Update: unknown exception", node.Path());
        }
    }
    for (std::size_t i = 0; i < node.children.size(); ++i) UpdateNode(*node.children[i], seconds);
}

}  // namespace Platform
