// EffectScene: a live canvas for the effect components' tests, with frames run through the frame loop
// on the fake clock.
#pragma once

#include "effects/EffectComponents.h"

#include "platform/core/FrameTime.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/Canvas.h"
#include "support/FakeTime.h"

#include <chrono>
#include <string>

namespace Testing {

class EffectScene {
  public:
    EffectScene() : renderer(1000, 1000), loop(canvas, renderer) {
        time = FakeTime::Install();
        Quarvel::UI::RegisterEffectComponents();
        canvas.SetReferenceResolution({1000, 1000}, 0);
        canvas.SetScreenSize(1000, 1000);
    }

    Platform::Node& Element(const std::string& name, Platform::Node* under = nullptr) {
        Platform::Node& node = (under ? *under : canvas.Root()).CreateChild(name);
        node.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        return node;
    }

    // Frames of the given real length.
    void Run(double seconds, double frame = 0.125) {
        for (double done = 0; done < seconds - 1e-9; done += frame) {
            time->Advance(std::chrono::milliseconds(static_cast<int>(frame * 1000)));
            loop.RunFrame(frame);
        }
    }

    std::shared_ptr<FakeTime> time;
    Platform::Canvas canvas;
    Platform::HeadlessRenderer renderer;
    Platform::FrameLoop loop;
};

}  // namespace Testing
