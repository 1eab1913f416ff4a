// FrameTime: the frame loop's clock. The loop calls Advance once per frame with the real time that
// passed; game code reads the scaled and the real frame durations and totals.
#pragma once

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

    double timeScale = 1.0;

private:
    double delta = 0;
    double unscaledDelta = 0;
    double total = 0;
    double unscaledTotal = 0;
    long long frameCount = 0;
};

}  // namespace Platform
