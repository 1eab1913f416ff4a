// Canvas: the root of one live UI tree. Maps reference pixels (the UI scene's reference resolution,
// y up) onto the screen's real pixels, knows the safe area, and runs the per-frame passes: behaviour
// updates, layout, and the routing of input through its event system.
#pragma once

#include "platform/ui/EventSystem.h"
#include "platform/ui/Node.h"

#include <memory>

namespace Platform {

class Canvas {
  public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Node& Root() { return *root; }
    const Node& Root() const { return *root; }
    EventSystem& Events() { return events; }

    // Scaling: the reference resolution is matched to the screen by width (0), height (1) or a blend.
    // A reference that turns with the screen is turned with it when the screen's orientation is not
    // its own, matching the same side of the device, so that turning a device round keeps the sizes
    // things have on it.
    void SetReferenceResolution(Vec2 size, float matchWidthOrHeight = 0.5f, bool turnsWithScreen = false);
    Vec2 ReferenceResolution() const { return reference; }
    void SetScreenSize(int widthPixels, int heightPixels);
    Vec2 ScreenSize() const { return screen; }
    // The safe area in screen pixels, measured from the top-left corner as devices report it.
    void SetSafeArea(Rect pixelsFromTopLeft);
    // The safe area as anchor fractions of the canvas (y up).
    Rect SafeAreaAnchors() const;
    // Real pixels per reference pixel.
    float ScaleFactor() const { return scale; }
    // The canvas in reference pixels.
    Vec2 Size() const { return {screen.x / scale, screen.y / scale}; }
    Vec2 ScreenToCanvas(Vec2 pixelsFromTopLeft) const;
    Vec2 CanvasToScreen(Vec2 canvasPoint) const;

    // Runs Start and Update of every active behaviour, parents before children.
    void Update(double seconds);
    // Lays out what changed since the last layout.
    void Layout();

  private:
    void UpdateNode(Node& node, double seconds);
    void Rescale();

    std::unique_ptr<Node> root;
    EventSystem events;
    Vec2 reference{1080, 1920};
    float match = 0.5f;
    bool turns = false;
    Vec2 screen{1080, 1920};
    Rect safeArea{0, 0, 1080, 1920};
    bool safeAreaSet = false;
    float scale = 1;
};

}  // namespace Platform
