// ColorGradient: evaluation between keys.
#include "platform/ui/ColorGradient.h"

#include "platform/tween/Vec2.h"

#include <algorithm>

namespace Platform {

namespace {

// The blend of the two keys around t; before the first or after the last key, that key.
template <typename Key, typename Value, typename Get>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    const Key* below = nullptr;
    const Key* above = nullptr;
    for (const Key& k : keys) {
        if (k.time <= t && (!below || k.time >= below->time)) below = &k;
        if (k.time >= t && (!above || k.time < above->time)) above = &k;
    }
    if (!below) return get(*above);
    if (!above) return get(*below);
    if (above->time == below->time) return get(*below);
    return Lerp(get(*below), get(*above), (t - below->time) / (above->time - below->time));
}

}  // namespace

Color ColorGradient::Evaluate(float time) const {
    time = std::clamp(time, 0.0f, 1.0f);
    const Color rgb = Sample(colorKeys, time, Color::White(), [](const ColorKey& k) { return k.color; });
    const float alpha = Sample(alphaKeys, time, 1.0f, [](const AlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace Platform
