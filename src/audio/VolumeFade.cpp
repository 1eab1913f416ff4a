// VolumeFade: a linear volume ramp.
#include "audio/VolumeFade.h"

#include "platform/core/FrameTime.h"

#include <algorithm>

namespace Quarvel::Audio {

void VolumeFade::Start(float from, float to, double seconds) {
    begin = from;
    end = to;
    duration = seconds;
    elapsed = 0;
    active = true;
    // A ramp steps every frame, so the loop must not sleep on a still screen meanwhile.
    Platform::FrameTime::Instance().RequestFrameWithin(0);
}

float VolumeFade::Step(double deltaSeconds) {
    elapsed += std::max(0.0, deltaSeconds);
    // Frame times summed in floating point fall a hair short of the duration: allow for it.
    if (elapsed >= duration - 1e-6) {
        active = false;
        return end;
    }
    Platform::FrameTime::Instance().RequestFrameWithin(0);
    return static_cast<float>(begin + (end - begin) * (elapsed / duration));
}

}  // namespace Quarvel::Audio
