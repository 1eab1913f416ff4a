// FrameTime: the frame loop's clock. The loop calls Advance once per frame with the real time that
// passed; game code reads the scaled and the real frame durations and totals.
//
// On a still screen the loop sleeps between frames (until input, a posted task or a tween's next
// step). Code that counts time in its per-frame update and must act at a moment of its own (a fade
// of the volume, a countdown) asks for the next frame within so many real seconds; the requests of
// one frame are forgotten when the next frame begins.
#pragma once

#include <limits>

namespace Platform {

class FrameTime {
  public:
    static FrameTime& Instance();

    // Called by the frame loop (or a test) at the start of a frame.
    void Advance(double realSeconds);

    double Delta() const { return delta; }                  // scaled seconds of this frame
    double UnscaledDelta() const { return unscaledDelta; }  // real seconds of this frame
    double Total() const { return total; }                  // scaled seconds since start
    double UnscaledTotal() const { return unscaledTotal; }  // real seconds since start
    long long FrameCount() const { return frameCount; }

    // Another frame within this many real seconds (0: at the frame rate). Main thread only.
    void RequestFrameWithin(double seconds);
    // The nearest request made since the last call, which forgets them; infinity when none was made.
    double TakeRequestedWithin();

    double timeScale = 1.0;

  private:
    double delta = 0;
    double unscaledDelta = 0;
    double total = 0;
    double unscaledTotal = 0;
    long long frameCount = 0;
    double requestedWithin = std::numeric_limits<double>::infinity();
};

}  // namespace Platform
