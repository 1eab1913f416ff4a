// Gradient: blends of two colour gradients, for effects that move one gradient into another.
#pragma once

#include "platform/ui/ColorGradient.h"

namespace Quarvel::Util {

class Gradient {
  public:
    // A gradient keyed at every key time of a and b (colour key times, then alpha key times, in the
    // order found, duplicates kept); at each time a and b are evaluated and blended by t (clamped to
    // 0..1), alpha included. noColor leaves out the colour key times, noAlpha the alpha key times.
    static Platform::ColorGradient Lerp(const Platform::ColorGradient& a, const Platform::ColorGradient& b,
                                        float t, bool noAlpha, bool noColor);
    static Platform::ColorGradient Lerp(const Platform::ColorGradient& a, const Platform::ColorGradient& b,
                                        float t) {
        return Lerp(a, b, t, false, false);
    }
    static Platform::ColorGradient LerpNoAlpha(const Platform::ColorGradient& a,
                                               const Platform::ColorGradient& b, float t) {
        return Lerp(a, b, t, true, false);
    }
    static Platform::ColorGradient LerpNoColor(const Platform::ColorGradient& a,
                                               const Platform::ColorGradient& b, float t) {
        return Lerp(a, b, t, false, true);
    }
};

}  // namespace Quarvel::Util
