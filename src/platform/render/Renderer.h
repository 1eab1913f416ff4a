// Renderer: draws a canvas's tree. The frame loop calls Render only on frames where something changed
// (or the renderer asks for one).
#pragma once

#include <string>

namespace Platform {

class Canvas;
class Node;

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws the whole canvas and presents it.
    virtual void Render(Canvas& canvas) = 0;
    // Draws the canvas and writes a PNG of the node's on-screen bounds (the whole screen for none).
    virtual bool Screenshot(Canvas& canvas, const Node* node, const std::string& path) = 0;
    // The output's size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The last picture shows something only roughly (text stretched while it scaled): draw the
    // next frame even if nothing changed.
    virtual bool WantsFrame() const { return false; }
};

}  // namespace Platform
