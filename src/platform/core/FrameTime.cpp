/*
 * Keeps the frame loop's clock: scaled and real time run side by side, and frame requests collapse
 * into the shortest wait asked for.
 */
#include "platform/core/FrameTime.h"

#include <algorithm>
#include <utility>

namespace Platform {

FrameTime& FrameTime::Instance() {
    static FrameTime* frameTime = new FrameTime();
    return *frameTime;
}

void FrameTime::Advance(double realSeconds) {
    unscaledDelta = std::max(0.0, realSeconds);
    // A real frame of 0.02 s at timeScale 0.5 gives a delta of 0.01.
    delta = unscaledDelta * std::max(0.0, timeScale);
    unscaledTotal += unscaledDelta;
    total += delta;
    ++frameCount;
}

void FrameTime::RequestFrameWithin(double seconds) {
    requestedWithin = std::min(requestedWithin, std::max(0.0, seconds));
}

double FrameTime::TakeRequestedWithin() {
    return std::exchange(requestedWithin, std::numeric_limits<double>::infinity());
}

}  // namespace Platform
