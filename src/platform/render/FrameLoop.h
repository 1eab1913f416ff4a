// FrameLoop: one frame of the client, in a fixed order: input, the main-thread queue, the frame
// clock, behaviour updates, the per-frame hook (scripts, windows), tweens, deferred destruction,
// layout, and a render only when something changed. Run() paces to the target frame rate without
// trying to catch up after a slow frame; tests call RunFrame with fake time instead.
//
// A still screen costs next to nothing: after a frame that drew nothing, with no animation moving,
// Run() sleeps until input, a posted task or wake, the next tween timer or a frame request
// (FrameTime::RequestFrameWithin: clocks on screen ask for the moment their text changes), and at
// most `idleHeartbeat`, so what polls in its per-frame update still runs once a second.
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
    // Runs at the end of each frame with the seconds the frame took (input to drawing, without the
    // wait for the next one) and whether it drew.
    std::function<void(double busySeconds, bool drew)> onFrameDone;
    // The idle sleep on a window's events: returns after `seconds` or sooner on input or when the
    // main-thread queue's wake hook runs. Unset: the sleep waits on the queue alone (no input).
    std::function<void(double seconds)> waitForInput;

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

    // Longest idle sleep, in seconds; 0 keeps every frame at the frame rate.
    // A clock on screen asks for the frame its text changes in, so this only bounds what polls.
    double idleHeartbeat = 1.0;
    // Seconds Run() may sleep past the frame period after a frame (0: none). Takes the frame
    // requests made so far.
    double IdleSeconds(bool drew);

  private:
    Canvas& canvas;
    Renderer& renderer;
    std::uint64_t drawnRevision = 0;
    std::atomic<bool> running{true};
};

}  // namespace Platform
