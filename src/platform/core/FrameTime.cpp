#include "platform/core/FrameTime.h"

#include <algorithm>

namespace Platform {

FrameTime& FrameTime::Instance() {
    static FrameTime* frameTime = new FrameTime();
    return *frameTime;
}

void FrameTime::Advance(double realSeconds) {
    unscaledDelta = std::max(0.0, realSeconds);
    delta = unscaledDelta * std::max(0.0, timeScale);
    unscaledTotal += unscaledDelta;
    total += delta;
    ++frameCount;
}

}  // namespace Platform
