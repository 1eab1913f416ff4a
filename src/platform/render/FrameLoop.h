// FrameLoop: one frame of the client, in a fixed order: input, the main-thread queue, the frame
// clock, behaviour updates, the per-frame hook (scripts, windows), tweens, deferred destruction,
// layout, and a render only when something changed. Run() paces to the target frame rate without
// trying to catch up after a slow frame; tests call RunFrame with fake time instead.
#pragma once

#include "platform/render/Renderer.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace Platform {

class Canvas;

class FrameLoop {
  public:
    FrameLoop(Canvas& canvas, Renderer& renderer) : canvas(canvas), renderer(renderer) {}

    // Polls input at the start of every frame; returning false ends Run().
    std::function<bool()> pollInput;
    // Runs after the behaviours' updates with the frame's real seconds.
    std::function<void(double realSeconds)> onFrame;

    // One frame. Returns whether it drew.
    bool RunFrame(double realSeconds);
    // Frames until Quit() or the input asks to stop.
    void Run(int framesPerSecond);
    void Quit() { running = false; }

    // Most seconds of animation one frame may step (0: no limit), so a stall (a slow disk, a device
    // opening) shows as a pause rather than a jump. Run() sets it; behaviours and bare timers still
    // get the whole frame time, so timekeeping is unchanged.
    double tweenStepLimit = 0;
    static constexpr double defaultTweenStepLimit = 1.0 / 15;

  private:
    Canvas& canvas;
    Renderer& renderer;
    std::uint64_t drawnRevision = 0;
    std::atomic<bool> running{true};
};

}  // namespace Platform
