// Color: an sRGB colour with alpha, each channel 0..1, read from and written as "#RRGGBB[AA]".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    // "#RRGGBB" or "#RRGGBBAA" (the '#' may be left out); anything else gives nothing.
    static std::optional<Color> FromHex(std::string_view text);
    // "#RRGGBB", or "#RRGGBBAA" when alpha is below 1.
    std::string ToHex() const;

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

Color Lerp(const Color& a, const Color& b, float t);

}  // namespace Platform
