// VolumeFade: a linear volume ramp.
#include "audio/VolumeFade.h"

#include <algorithm>

namespace Quarvel::Audio {

void VolumeFade::Start(float from, float to, double seconds) {
    begin = from;
    end = to;
    duration = seconds;
    elapsed = 0;
    active = true;
}

float VolumeFade::Step(double deltaSeconds) {
    elapsed += std::max(0.0, deltaSeconds);
    // Frame times summed in floating point fall a hair short of the duration: allow for it.
    if (elapsed >= duration - 1e-6) {
        active = false;
        return end;
    }
    return static_cast<float>(begin + (end - begin) * (elapsed / duration));
}

}  // namespace Quarvel::Audio
