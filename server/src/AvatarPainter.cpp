// AvatarPainter: pattern and colours come from a hash of the player id.
#include "AvatarPainter.h"

#include "PngEncoder.h"

#include <array>
#include <cmath>
#include <vector>

namespace Server {
namespace {

// Turns a player id into a small PNG without storing anything. Mix spreads the id over 64 bits, so
// neighbouring ids look unrelated; Paint takes the hue from that number and the block pattern from
// some of its bits, then colours the pixels and hands them to PngEncoder. Changing a constant here
// changes the pictures of existing players.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

using Colour = std::array<std::uint8_t, 3>;

// A colour of the given hue (0..359) with fixed saturation and the given lightness (0..1).
Colour FromHue(unsigned hue, double lightness) {
    const double saturation = 0.6;
    // Hue 120 at lightness 0.45 gives chroma 0.54 and x 0, so only green is raised; with m at 0.18
    // the result is 46, 184, 46.
    const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double h = hue / 60.0;
    const double x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = chroma, g = x;
    else if (h < 2)
        r = x, g = chroma;
    else if (h < 3)
        g = chroma, b = x;
    else if (h < 4)
        g = x, b = chroma;
    else if (h < 5)
        r = x, b = chroma;
    else
        r = chroma, b = x;
    const double m = lightness - chroma / 2;
    auto channel = [&](double v) { return static_cast<std::uint8_t>((v + m) * 255 + 0.5); };
    return {channel(r), channel(g), channel(b)};
}

}  // namespace

std::string AvatarPainter::Paint(std::uint32_t playerId) {
    const std::uint64_t bits = Mix(playerId);
    const unsigned hue = static_cast<unsigned>(bits % 360);
    const Colour background = FromHue(hue, 0.92);
    const Colour foreground = FromHue(hue, 0.45);

    constexpr std::uint32_t kCells = 5;
    constexpr std::uint32_t kCell = 24;
    // The 5 cells of 24 pixels take 120 of the 128, which leaves a margin of 4 on each side.
    constexpr std::uint32_t kMargin = (kSize - kCells * kCell) / 2;
    std::array<bool, kCells * kCells> filled{};
    for (std::uint32_t row = 0; row < kCells; ++row) {
        for (std::uint32_t column = 0; column < 3; ++column) {
            // Bits 16 to 30 decide the 15 cells of the left three columns. Columns 0 and 1 are
            // copied to 4 and 3, and column 2 mirrors onto itself.
            const bool on = (bits >> (16 + row * 3 + column)) & 1;
            filled[row * kCells + column] = on;
            filled[row * kCells + (kCells - 1 - column)] = on;
        }
    }

    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (std::uint32_t y = 0; y < kSize; ++y) {
        for (std::uint32_t x = 0; x < kSize; ++x) {
            bool on = false;
            if (x >= kMargin && y >= kMargin && x < kMargin + kCells * kCell && y < kMargin + kCells * kCell)
                on = filled[((y - kMargin) / kCell) * kCells + (x - kMargin) / kCell];
            const Colour& colour = on ? foreground : background;
            std::uint8_t* pixel = &pixels[(y * kSize + x) * 4];
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
            pixel[3] = 255;
        }
    }
    return PngEncoder::Encode(kSize, kSize, pixels);
}

}  // namespace Server
