// ColorGradient: colour keys and alpha keys along 0..1, evaluated with straight blends between keys.
#pragma once

#include "platform/tween/Color.h"

#include <vector>

namespace Platform {

struct ColorKey {
    Color color;  // alpha ignored
    float time = 0;
    bool operator==(const ColorKey&) const = default;
};

struct AlphaKey {
    float alpha = 1;
    float time = 0;
    bool operator==(const AlphaKey&) const = default;
};

struct ColorGradient {
    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;

    // No colour keys gives white; no alpha keys gives opaque. Keys need not be sorted.
    Color Evaluate(float time) const;
    bool operator==(const ColorGradient&) const = default;
};

}  // namespace Platform
