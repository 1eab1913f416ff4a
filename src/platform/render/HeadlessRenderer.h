// HeadlessRenderer: draws nothing (--headless without --screenshot); counts the frames it was asked for.
#pragma once

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace Platform {

class HeadlessRenderer : public Renderer {
  public:
    HeadlessRenderer(int width, int height) : width(width), height(height) {}
    void Render(Canvas&) override { ++frames; }
    bool Screenshot(Canvas&, const Node*, const std::string& path) override {
        Log::Warning("Screenshot not written, the headless renderer draws nothing: {}", path);
        return false;
    }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int Frames() const { return frames; }

  private:
    int width;
    int height;
    int frames = 0;
};

}  // namespace Platform
