// Gradient: the key-by-key blend of two gradients.
#include "effects/Gradient.h"

#include <algorithm>
#include <vector>

namespace Quarvel::Util {

Platform::ColorGradient Gradient::Lerp(const Platform::ColorGradient& a, const Platform::ColorGradient& b,
                                       float t, bool noAlpha, bool noColor) {
    // The times are neither sorted nor merged. If both gradients have colour and alpha keys at 0
    // and 1, this holds 0, 1 four times over and the result gets eight colour and eight alpha
    // keys.
    std::vector<float> times;
    if (!noColor) {
        for (const auto& key : a.colorKeys) times.push_back(key.time);
        for (const auto& key : b.colorKeys) times.push_back(key.time);
    }
    if (!noAlpha) {
        for (const auto& key : a.alphaKeys) times.push_back(key.time);
        for (const auto& key : b.alphaKeys) times.push_back(key.time);
    }
    t = std::clamp(t, 0.0f, 1.0f);
    Platform::ColorGradient result;
    result.colorKeys.reserve(times.size());
    result.alphaKeys.reserve(times.size());
    for (const float time : times) {
        // Evaluating both gradients at the same time lets them differ in number and place of keys.
        // With red 0.2 in a, 0.6 in b and t 0.25, the blend is 0.3.
        const Platform::Color ca = a.Evaluate(time);
        const Platform::Color cb = b.Evaluate(time);
        const Platform::Color blended{ca.r + t * (cb.r - ca.r), ca.g + t * (cb.g - ca.g),
                                      ca.b + t * (cb.b - ca.b), ca.a + t * (cb.a - ca.a)};
        result.colorKeys.push_back({blended, time});
        result.alphaKeys.push_back({blended.a, time});
    }
    return result;
}

}  // namespace Quarvel::Util
