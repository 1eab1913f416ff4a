// FillSoftShape and BlendPicture against the plain form of the same drawing, one pixel at a time: each
// rim pixel tested against each rim triangle in turn, each picture pixel blended channel by channel.
// The fast forms work out runs of pixels per row and blend several pixels at once; both must give the
// very same pixels.
#include "platform/render/SpanFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace Platform;

namespace {

SDL_Point Snap(SDL_FPoint p) {
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The pixels of row y whose centres lie inside a convex outline: right of the leftmost crossing of the
// row's centre line (or on it), left of the rightmost. Exact: a centre against a crossing is compared
// in whole numbers, (2 px + 1 − 2 a.x) |dy| against (2 (y − a.y) + 1) dx sign(dy).
bool RowSpan(const std::vector<SDL_Point>& outline, int y, int& first, int& end) {
    // On return `first` is the first pixel inside and `end` the one after the last. A false result
    // means the row has no pixel inside, and the two outputs must not be used then: with no
    // crossing they still hold INT_MAX and INT_MIN.
    bool crossed = false;
    first = INT_MAX, end = INT_MIN;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const SDL_Point a = outline[i], b = outline[(i + 1) % outline.size()];
        // Level edges never cross a centre line. The others own their rows half-open, top in and
        // bottom out, so a corner shared by two edges that run on downwards counts for just one of
        // them.
        if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
        const long long dx = b.x - a.x, dy = b.y - a.y, along = 2LL * (y - a.y) + 1;
        // Both sides are multiplied by |dy|, which is positive here, so the comparison keeps its
        // direction; the sign of dy moves to the right side. For an edge from (0,0) to (3,2) on
        // row 0 the crossing is at 0.75: pixel 0 gives 1*2 >= 3, false, and pixel 1 gives 3*2 >=
        // 3, true.
        const auto atOrRight = [&](long long px) {
            return (2 * px + 1 - 2LL * a.x) * std::llabs(dy) >= along * dx * (dy > 0 ? 1 : -1);
        };
        // The floating-point result is only a starting guess, set two pixels back. The two loops
        // then walk to the smallest pixel that passes the whole-number test, so rounding in the
        // guess cannot change the answer.
        auto px =
            static_cast<long long>(std::floor(a.x + (y + 0.5 - a.y) * static_cast<double>(dx) / dy)) - 2;
        while (!atOrRight(px)) ++px;
        while (atOrRight(px - 1)) --px;
        // Each crossing yields the first pixel at or right of it. For the leftmost edge that is
        // the first pixel inside, for the rightmost the first one outside. A centre exactly on the
        // left edge is therefore in, and one exactly on the right edge is out.
        first = std::min(first, static_cast<int>(px));
        end = std::max(end, static_cast<int>(px));
        crossed = true;
    }
    return crossed && first < end;
}

// Coordinates are stored doubled, so a pixel's centre, 2 px + 1, is a whole number and no test
// needs fractions. `alpha` holds the strength at each corner, in the same order as the
// coordinates.
struct Triangle {
    long long x[3], y[3];
    int alpha[3];
    // Twice the signed area of corner i, corner j and the point; its sign tells on which side of
    // the edge the point lies.
    long long Cross(int i, int j, long long px, long long py) const {
        return (x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]);
    }
    // Gives the strength at the pixel's centre, or -1 when the centre is outside or the triangle
    // has no area. 0 is a real hit, so callers must test for a negative value and not for zero.
    int AlphaAt(int px, int py) const {
        const long long area = Cross(0, 1, x[2], y[2]);
        if (area == 0) return -1;
        // Outlines may wind either way, so the sign of the area is multiplied in; a centre inside
        // then has three weights that are zero or more.
        const long long cx = 2LL * px + 1, cy = 2LL * py + 1, sign = area > 0 ? 1 : -1;
        // Each weight belongs to the corner opposite its edge, and the three add up to |area|.
        // With corners (0,0), (4,0), (0,4) and alphas 255, 0, 0, pixel (0,0) has weights 48, 8 and
        // 8 out of 64, so its alpha is 48 * 255 / 64 = 191.
        const long long w0 = sign * Cross(1, 2, cx, cy), w1 = sign * Cross(2, 0, cx, cy),
                        w2 = sign * Cross(0, 1, cx, cy);
        // A weight of zero counts as inside, so a centre on an edge shared by two triangles is
        // held by both. ReferenceCoverage settles that by taking the first.
        if (w0 < 0 || w1 < 0 || w2 < 0) return -1;
        return static_cast<int>((w0 * alpha[0] + w1 * alpha[1] + w2 * alpha[2]) / (sign * area));
    }
};

// The two terms are truncated separately, and this has to stay so for the bytes to match. White
// over white at 128 gives 127 + 126 = 253, while a single division of the sum would give 254.
Uint8 Mix(Uint8 d, Uint8 s, int a) {
    return static_cast<Uint8>((s * a) / 256 + (d * (255 - a)) / 256);
}

// Writes bytes in the order red, green, blue, alpha, so the surface must be in the RGBA32 layout
// that the one-argument Backdrop makes.
void Put(SDL_Surface* surface, int x, int y, SDL_Color c, int a) {
    // Not just a shortcut: Mix at strength 0 would still darken the pixel, taking 200 to 200 * 255
    // / 256 = 199.
    if (a <= 0) return;
    auto* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + 4 * x;
    // Full strength must bypass Mix as well, since 255 * 255 / 256 is 254 and an opaque colour
    // would come out one too low.
    if (a >= 255) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        return;
    }
    p[0] = Mix(p[0], c.r, a), p[1] = Mix(p[1], c.g, a), p[2] = Mix(p[2], c.b, a), p[3] = Mix(p[3], 255, a);
}

// Each pixel of a soft shape of strength `strength` inside `clip`, with its alpha: full strength inside
// the inner outline, else the first rim triangle in rim order that holds its centre.
template <typename Visit>
void ReferenceCoverage(const SDL_Surface* surface, const SDL_Rect& clip, const std::vector<SDL_FPoint>& inner,
                       const std::vector<SDL_FPoint>& outer, int strength, Visit visit) {
    // The outlines are paired by index, so `outer` needs at least as many points as `inner`.
    // Rounded ensures this when only the growth differs between the two calls.
    std::vector<SDL_Point> in, out;
    for (std::size_t i = 0; i < inner.size(); ++i)
        in.push_back(Snap(inner[i])), out.push_back(Snap(outer[i]));
    std::vector<Triangle> rim;
    const auto tri = [](SDL_Point a, int aa, SDL_Point b, int ab, SDL_Point c, int ac) {
        return Triangle{{2LL * a.x, 2LL * b.x, 2LL * c.x}, {2LL * a.y, 2LL * b.y, 2LL * c.y}, {aa, ab, ac}};
    };
    // Each stretch between neighbouring points is a four-sided piece of rim, cut along the line
    // from in[i] to out[j]. Strength is full at the inner corners and 0 at the outer ones, so it
    // fades outwards. The order of these pushes decides which triangle wins on a shared edge.
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::size_t j = (i + 1) % in.size();
        rim.push_back(tri(in[i], strength, out[i], 0, out[j], 0));
        rim.push_back(tri(in[i], strength, out[j], 0, in[j], strength));
    }
    SDL_Rect area{0, 0, surface->w, surface->h};
    // `area` becomes the clip cut to the surface; when nothing is left, no pixel is visited.
    if (!SDL_IntersectRect(&area, &clip, &area)) return;
    for (int y = area.y; y < area.y + area.h; ++y) {
        int outFirst, outEnd, inFirst, inEnd;
        if (!RowSpan(out, y, outFirst, outEnd)) continue;
        // A row that crosses only the outer outline lies wholly in the rim, above or below the
        // inner one. An empty inner span at outEnd sends all of its pixels to the triangle search.
        if (!RowSpan(in, y, inFirst, inEnd)) inFirst = inEnd = outEnd;
        // The inner span is forced into the outer one, so full strength never reaches past the
        // outer outline. The order matters: the second clamp needs inFirst to be no greater than
        // outEnd, which the first ensures.
        inFirst = std::clamp(inFirst, outFirst, outEnd);
        inEnd = std::clamp(inEnd, inFirst, outEnd);
        // The spans come from the whole outline and are cut to the clip only here, so clipping
        // chooses which pixels are visited but never changes their strength.
        for (int x = std::max(outFirst, area.x); x < std::min(outEnd, area.x + area.w); ++x) {
            if (x >= inFirst && x < inEnd) {
                visit(x, y, strength);
                continue;
            }
            for (const Triangle& t : rim) {
                const int a = t.AlphaAt(x, y);
                // Only a miss moves on to the next triangle. The first hit, even one of alpha 0,
                // ends the search, so a pixel is visited at most once; a pixel no triangle holds
                // is not visited.
                if (a < 0) continue;
                visit(x, y, std::min(a, 255));
                break;
            }
        }
    }
}

// The colour's alpha serves as the shape's strength, so Put gets an alpha already faded by the rim
// and must not apply color.a again.
void ReferenceFill(SDL_Surface* surface, const SDL_Rect& clip, const std::vector<SDL_FPoint>& inner,
                   const std::vector<SDL_FPoint>& outer, SDL_Color color) {
    ReferenceCoverage(surface, clip, inner, outer, color.a,
                      [&](int x, int y, int a) { Put(surface, x, y, color, a); });
}

// A rounded rectangle's outline as the renderer makes it: the corners' arcs, grown by g.
std::vector<SDL_FPoint> Rounded(float x, float y, float w, float h, float r, float g, int segments,
                                float turn) {
    // The number of points depends only on `r` and `segments`, never on `g`: segments + 1 per
    // corner, or one per corner when r is 0 or less. Two calls that differ only in `g` therefore
    // give outlines whose points pair up by index.
    std::vector<SDL_FPoint> points;
    const float cx = x + w / 2, cy = y + h / 2, cs = std::cos(turn), sn = std::sin(turn);
    // Corners run top right, top left, bottom left, bottom right, matching arcs that start at
    // angle 0 and go a quarter turn each. The sine is subtracted below because y grows downwards.
    const float centres[4][2] = {
        {x + w - r, y + r}, {x + r, y + r}, {x + r, y + h - r}, {x + w - r, y + h - r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= segments; ++i) {
            // The divisor is at least 1, so a square corner with 0 segments does not divide by
            // zero.
            const float a = (static_cast<float>(corner) +
                             static_cast<float>(i) / static_cast<float>(std::max(1, segments))) *
                            3.14159265f / 2;
            float px = centres[corner][0] + std::cos(a) * (r + g),
                  py = centres[corner][1] - std::sin(a) * (r + g);
            // Without a radius the arc formula would put the point at distance g along one axis. A
            // square corner instead moves by g on both axes, so with g = 0.5 the top right corner
            // goes half a pixel right and half a pixel up.
            if (r <= 0) {
                px = centres[corner][0] + (corner == 0 || corner == 3 ? g : -g);
                py = centres[corner][1] + (corner < 2 ? -g : g);
            }
            // The turn is about the rectangle's centre and comes after the growth, so the rim
            // keeps its width at any angle.
            points.push_back({cx + (px - cx) * cs - (py - cy) * sn, cy + (px - cx) * sn + (py - cy) * cs});
            if (r <= 0) break;
        }
    }
    return points;
}

// Two calls with the same side give identical surfaces, which is what lets the tests compare two
// drawings byte for byte. The caller frees the result.
SDL_Surface* Backdrop(int side) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + 4 * x;
            // Alpha runs from 128 to 255 and the colour values wrap at 256, so blending is tried
            // over backgrounds that are partly see-through too.
            p[0] = static_cast<Uint8>(x * 3), p[1] = static_cast<Uint8>(y * 5),
            p[2] = static_cast<Uint8>(x ^ y), p[3] = static_cast<Uint8>(128 + (x + y) % 128);
        }
    return s;
}

}  // namespace

// The fixed seed repeats the same run with a given standard library; another library may turn the
// same generator into other numbers, so shape indexes in a failure need not match across
// platforms.
TEST(SpanFill, SoftShapesMatchThePixelByPixelFormExactly) {
    // Rounded, square, round, turned, thin, hanging off the surface and cut by a clip; opaque and
    // translucent; each over a backdrop that differs in every pixel.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-30, 150), size(2, 160), unit(0, 1);
    constexpr int side = 160;
    for (int shape = 0; shape < 300; ++shape) {
        SCOPED_TRACE(shape);
        const float w = size(random), h = shape % 7 == 0 ? 1.5f : size(random);
        // The radius stays within half the shorter side, so the arcs of neighbouring corners do
        // not run past each other. Every fifth shape has square corners.
        const float r = shape % 5 == 0 ? 0 : std::min(std::min(w, h) / 2, unit(random) * 40);
        // About one segment for each three pixels of radius: 24 gives 8, while 5 gives 1 and is
        // raised to 3.
        const int segments = r <= 0 ? 0 : std::clamp(static_cast<int>(r / 3), 3, 16);
        const float x = place(random), y = place(random), turn = shape % 4 == 1 ? unit(random) * 3 : 0;
        // Half a pixel in and half a pixel out put a rim about one pixel wide on the shape's edge,
        // before the points are snapped.
        const auto inner = Rounded(x, y, w, h, r, -0.5f, segments, turn);
        const auto outer = Rounded(x, y, w, h, r, 0.5f, segments, turn);
        const SDL_Color color{static_cast<Uint8>(shape * 37), static_cast<Uint8>(shape * 11), 200,
                              static_cast<Uint8>(shape % 3 == 0 ? 255 : 30 + shape % 220)};
        const SDL_Rect clip = shape % 6 == 0 ? SDL_Rect{20, 35, 90, 70} : SDL_Rect{0, 0, side, side};
        SDL_Surface* fast = Backdrop(side);
        SDL_Surface* plain = Backdrop(side);
        FillSoftShape(fast, clip, inner, outer, color);
        ReferenceFill(plain, clip, inner, outer, color);
        // Rows are compared over their 4 * side pixel bytes only, so padding at the end of a row
        // would not count. The result is the number of rows that differ.
        int differing = 0;
        for (int row = 0; row < side; ++row)
            differing += std::equal(static_cast<Uint8*>(fast->pixels) + row * fast->pitch,
                                    static_cast<Uint8*>(fast->pixels) + row * fast->pitch + 4 * side,
                                    static_cast<Uint8*>(plain->pixels) + row * plain->pitch)
                             ? 0
                             : 1;
        EXPECT_EQ(differing, 0) << "rows differ";
        SDL_FreeSurface(fast);
        SDL_FreeSurface(plain);
    }
}

namespace {

// The picture blend one pixel at a time, as the blitter does it: tint, alpha, then premultiply,
// each divided by 255 and truncated.
void ReferencePicture(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Surface* picture,
                      const SDL_FPoint (&corners)[4], SDL_Color tint) {
    // Only the top left, top right and bottom left corners are read, so the picture is taken as an
    // upright box; corners[3] has no effect here.
    const SDL_Point a = Snap(corners[0]), b = Snap(corners[1]), d = Snap(corners[2]);
    SDL_Rect area{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&area, &clip, &area)) return;
    // Maps a pixel's centre to a texel index by scaling with the last index, not the texel count.
    // Four texels over two pixels give 3 * 1 / 4 = 0 and 3 * 3 / 4 = 2. `to` equal to `from` would
    // divide by zero, but the loops are empty then.
    const auto texel = [](int pixel, int from, int to, int last) {
        return static_cast<int>(last * (2LL * pixel + 1 - 2LL * from) / (2LL * (to - from)));
    };
    // The loops start at the clip, yet `texel` measures from the picture's own corner, so a
    // clipped picture shows the same texels in the same places.
    for (int y = std::max(area.y, a.y); y < std::min(area.y + area.h, d.y); ++y) {
        for (int x = std::max(area.x, a.x); x < std::min(area.x + area.w, b.x); ++x) {
            const auto* texels = static_cast<const Uint8*>(picture->pixels) +
                                 texel(y, a.y, d.y, picture->h - 1) * picture->pitch;
            // The texel is read as one 32-bit value with alpha in the top byte, as in ARGB8888,
            // whereas the target is written byte by byte as RGBA32.
            Uint32 s;
            std::memcpy(&s, texels + 4 * texel(x, a.x, b.x, picture->w - 1), 4);
            const Uint32 alpha = (s >> 24) * tint.a / 255;
            if (alpha == 0) continue;
            auto* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + 4 * x;
            // The fourth entry is 255 in both arrays, so the alpha channel goes through the same
            // formula: alpha 128 over 128 gives 128 + 127 * 128 / 255 = 191.
            const Uint32 picked[4] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF, 255};
            const Uint32 by[4] = {tint.r, tint.g, tint.b, 255};
            // The steps run left to right and truncate at each division, so regrouping them
            // changes pixels. Colour 200, tint 200 and alpha 200 give 156, then 122; a single
            // division at the end would give 123. The sum cannot pass 255, as the two parts are at
            // most alpha and 255 - alpha.
            for (int c = 0; c < 4; ++c)
                p[c] = static_cast<Uint8>(picked[c] * by[c] / 255 * alpha / 255 + (255 - alpha) * p[c] / 255);
        }
    }
}

}  // namespace

TEST(SpanFill, PicturesBlendAsThePixelByPixelFormExactly) {
    // Text-like pictures (white with every alpha) and coloured ones, stretched, shrunk, off the
    // edges and clipped, with tints of every strength.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255), place(-20, 120), extent(1, 90);
    constexpr int side = 128;
    for (int shot = 0; shot < 200; ++shot) {
        SCOPED_TRACE(shot);
        // Pictures range from 1 x 1 to 46 x 31, so the case of a last index of 0 can come up.
        const int w = extent(random) / 2 + 1, h = extent(random) / 3 + 1;
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool white = shot % 2 == 0;
                // Every fifth picture is fully clear, and its surface must stay exactly the
                // backdrop.
                const Uint32 alpha = shot % 5 == 0 ? 0 : static_cast<Uint32>(byte(random));
                // C++ does not fix the order in which these three bytes are drawn; it does not
                // matter, since both forms read the same picture.
                const Uint32 rgb =
                    white ? 0xFFFFFFu
                          : static_cast<Uint32>(byte(random) << 16 | byte(random) << 8 | byte(random));
                const Uint32 value = alpha << 24 | rgb;
                std::memcpy(static_cast<Uint8*>(picture->pixels) + y * picture->pitch + 4 * x, &value, 4);
            }
        // The fractions make the snapping count. A left edge at -19.7 with an extent of 30 ends at
        // 10.3, which snaps to -19 and 10: 29 pixels wide, not 30.
        const float left = static_cast<float>(place(random)) + 0.3f,
                    top = static_cast<float>(place(random)) + 0.6f;
        const float right = left + static_cast<float>(extent(random)),
                    bottom = top + static_cast<float>(extent(random));
        const SDL_FPoint corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        const SDL_Color tint{static_cast<Uint8>(byte(random)), static_cast<Uint8>(byte(random)),
                             static_cast<Uint8>(byte(random)),
                             static_cast<Uint8>(shot % 3 == 0 ? 255 : byte(random))};
        const SDL_Rect clip = shot % 4 == 0 ? SDL_Rect{10, 17, 61, 50} : SDL_Rect{0, 0, side, side};
        SDL_Surface* fast = Backdrop(side);
        SDL_Surface* plain = Backdrop(side);
        // A false result ends the whole test at this shot, as there would be no blended picture to
        // compare.
        ASSERT_TRUE(BlendPicture(fast, clip, picture, corners, tint));
        ReferencePicture(plain, clip, picture, corners, tint);
        int differing = 0;
        for (int row = 0; row < side; ++row)
            differing += std::equal(static_cast<Uint8*>(fast->pixels) + row * fast->pitch,
                                    static_cast<Uint8*>(fast->pixels) + row * fast->pitch + 4 * side,
                                    static_cast<Uint8*>(plain->pixels) + row * plain->pitch)
                             ? 0
                             : 1;
        EXPECT_EQ(differing, 0) << "rows differ";
        SDL_FreeSurface(fast);
        SDL_FreeSurface(plain);
        SDL_FreeSurface(picture);
    }
}

TEST(SpanFill, AStackOfShapesDrawnRowByRowIsEachShapeDrawnInTurn) {
    // A panel on the two copies of its shadow a few pixels above and below it, or on four diagonal
    // ones; see-through, or opaque with the copies leaving its inside alone; whole, clipped, or with
    // one copy faded out.
    struct Case {
        // How many shadow copies lie under the panel; the panel itself is one more layer, drawn
        // last.
        int copies;
        SDL_Color shadow, panel;
        // When set, each shadow layer is given the panel's outlines as its `hidden` shape; the
        // panel layer gets none.
        bool hidden;
        SDL_Rect clip;
    };
    constexpr int side = 160;
    const SDL_Color shadow{10, 8, 34, 77}, glass{34, 32, 90, 235}, solid{34, 32, 90, 255};
    // In the last case the shadow's alpha is 0 for both copies, so only the panel may leave a
    // mark.
    const Case cases[] = {
        {2, shadow, glass, false, {0, 0, side, side}},
        {2, shadow, solid, true, {0, 0, side, side}},
        {4, shadow, glass, false, {25, 40, 90, 33}},
        {2, {10, 8, 34, 0}, glass, false, {0, 0, side, side}},
    };
    // The first two copies sit straight below and above the panel, the next two on a diagonal. A
    // case with four copies uses them all.
    const float dx[4] = {0, 0, 3, -3}, dy[4] = {6, -6, 3, -3};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.copies << " copies, panel alpha " << int{c.panel.a}
                                          << (c.hidden ? " hiding" : "") << " clip " << c.clip.x);
        // Room for four copies and the panel, which sits at index c.copies. The layers keep
        // pointers into this array, so it has to be filled first and outlive them.
        SoftOutlines shapes[5];
        for (int k = 0; k <= c.copies; ++k) {
            const float x = 20.4f + (k < c.copies ? dx[k] : 0), y = 30.7f + (k < c.copies ? dy[k] : 0);
            shapes[k].inner = Rounded(x, y, 110.2f, 90.5f, 12, -0.5f, 4, 0);
            shapes[k].outer = Rounded(x, y, 110.2f, 90.5f, 12, 0.5f, 4, 0);
        }
        SoftLayer layers[5];
        for (int k = 0; k <= c.copies; ++k)
            layers[k] = {&shapes[k].inner, &shapes[k].outer, k < c.copies ? c.shadow : c.panel,
                         k < c.copies && c.hidden ? &shapes[c.copies] : nullptr};
        SDL_Surface* together = Backdrop(side);
        SDL_Surface* inTurn = Backdrop(side);
        // The yardstick here is FillSoftShape called once per layer in the same order, not the
        // pixel-by-pixel form. Order matters because see-through layers blend over what is already
        // there.
        FillSoftShapes(together, c.clip, layers, static_cast<std::size_t>(c.copies) + 1);
        for (int k = 0; k <= c.copies; ++k)
            FillSoftShape(inTurn, c.clip, *layers[k].inner, *layers[k].outer, layers[k].color,
                          layers[k].hidden);
        EXPECT_EQ(
            std::memcmp(together->pixels, inTurn->pixels, static_cast<std::size_t>(side * together->pitch)),
            0);
        SDL_FreeSurface(together);
        SDL_FreeSurface(inTurn);
    }
}

TEST(SpanFill, AShapeDrawnPieceByPieceIsTheShapeDrawnWholeAndANonNumberDrawsNothing) {
    // A row cut by the covers around it: pieces above, below and beside it that tile the surface,
    // one past its edge and an empty one; pieces that miss the shape draw nothing.
    constexpr int side = 160;
    // The shape reaches from about row 50 to row 91, so the first and fifth pieces miss it, while
    // the split at x = 60 and the one at row 69 cut right through it.
    const auto inner = Rounded(20.4f, 50.7f, 110.2f, 40.5f, 12, -0.5f, 4, 0);
    const auto outer = Rounded(20.4f, 50.7f, 110.2f, 40.5f, 12, 0.5f, 4, 0);
    // The colour is see-through on purpose: a pixel drawn by two pieces would be blended twice and
    // one missed by all would keep the backdrop, so either slip shows.
    const SDL_Color color{90, 80, 200, 170};
    const SDL_Rect pieces[] = {{0, 0, side, 49},  {0, 49, 60, 20},    {60, 49, 100, 20}, {0, 69, side, 30},
                               {0, 99, side, 61}, {-40, -40, 20, 20}, {0, 0, 0, 0}};
    SDL_Surface* whole = Backdrop(side);
    SDL_Surface* cut = Backdrop(side);
    FillSoftShape(whole, {0, 0, side, side}, inner, outer, color);
    for (const SDL_Rect& piece : pieces) FillSoftShape(cut, piece, inner, outer, color);
    const auto bytes = static_cast<std::size_t>(side * whole->pitch);
    EXPECT_EQ(std::memcmp(whole->pixels, cut->pixels, bytes), 0);

    // Either outline broken by a point that is not a number: the surface is left as it was.
    SDL_Surface* untouched = Backdrop(side);
    SDL_Surface* drawn = Backdrop(side);
    for (const bool brokenInner : {false, true}) {
        auto broken = brokenInner ? inner : outer;
        // With 4 segments an outline has 20 points, so index 2 exists. A single bad coordinate in
        // either outline must be enough to stop the drawing.
        broken[2].x = std::nanf("");
        // `drawn` is not renewed between the two rounds, so anything drawn in the first would fail
        // the second comparison as well.
        FillSoftShape(drawn, {0, 0, side, side}, brokenInner ? broken : inner, brokenInner ? outer : broken,
                      color);
        EXPECT_EQ(std::memcmp(drawn->pixels, untouched->pixels, bytes), 0) << brokenInner;
    }
    for (SDL_Surface* s : {whole, cut, untouched, drawn}) SDL_FreeSurface(s);
}

TEST(SpanFill, AShapeDrawnAgainMovedOrFadedMatchesThePixelByPixelForm) {
    // Rows, buttons and avatars come back every frame, moved by whole pixels as a list scrolls, by
    // fractions of one, faded or cut by a clip: each time the same pixels as drawing it afresh.
    struct Shape {
        float w, h, r, turn;
        int segments;
    };
    const Shape shapes[] = {{120.4f, 40.2f, 10, 0, 4},     {37, 37, 18.5f, 0, 6},
                            {90.6f, 22.3f, 0, 0, 0},       {60, 30, 6, 0.5f, 3},
                            {150.7f, 55.1f, 27.5f, 0, 9},  {3.2f, 80, 1.6f, 0, 3},
                            {48.3f, 48.3f, 24.1f, 2.2f, 8}};
    // First half off the bottom, then whole: the rows measured grow to what shows; half off the top.
    const SDL_FPoint moves[] = {{0, 129},      {0, 0},        {7, 0},      {0, -13}, {-31, 22},
                                {0.25f, 0.5f}, {7.75f, 3.4f}, {0, -70.6f}, {0, 0}};
    const Uint8 strengths[] = {255, 128, 17};
    constexpr int side = 200;
    for (const Shape& shape : shapes) {
        // A move by a fraction can change the outline itself. For the first shape, outer edges at
        // 29.8 and 151.2 snap to 29 and 151; moved by 0.25 they snap to 30 and 151, one pixel
        // narrower.
        for (const SDL_FPoint move : moves) {
            for (const Uint8 strength : strengths) {
                for (const bool clipped : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << shape.w << "x" << shape.h << " r" << shape.r << " moved " << move.x << ","
                                 << move.y << " alpha " << int{strength} << (clipped ? " clipped" : ""));
                    const float x = 30.3f + move.x, y = 40.6f + move.y;
                    const auto inner =
                        Rounded(x, y, shape.w, shape.h, shape.r, -0.5f, shape.segments, shape.turn);
                    const auto outer =
                        Rounded(x, y, shape.w, shape.h, shape.r, 0.5f, shape.segments, shape.turn);
                    const SDL_Color color{200, 90, 40, strength};
                    const SDL_Rect clip = clipped ? SDL_Rect{45, 52, 70, 31} : SDL_Rect{0, 0, side, side};
                    SDL_Surface* fast = Backdrop(side);
                    SDL_Surface* plain = Backdrop(side);
                    FillSoftShape(fast, clip, inner, outer, color);
                    ReferenceFill(plain, clip, inner, outer, color);
                    EXPECT_EQ(std::memcmp(fast->pixels, plain->pixels,
                                          static_cast<std::size_t>(side * fast->pitch)),
                              0);
                    SDL_FreeSurface(fast);
                    SDL_FreeSurface(plain);
                }
            }
        }
    }
}

namespace {

// Owns the texels as tightly packed RGBA bytes. Pixels() only lends a pointer to them, so the
// picture must stay alive and its vector unchanged while the view is in use.
struct TestPicture {
    int width = 0, height = 0;
    std::vector<Uint8> rgba;
    PicturePixels Pixels() const { return {rgba.data(), width, height, width * 4}; }
};

// Texels that differ from each neighbour, so a sample taken a fraction of a texel off shows; with
// `clear`, alphas of every strength, fully clear ones among them.
TestPicture Noise(int width, int height, bool clear, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    TestPicture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        // Clear texels still get random colours. A sampler that averaged colours without weighing
        // them by alpha would let those colours bleed into their neighbours.
        const int alpha = !clear ? 255 : i % 5 == 0 ? 0 : byte(random);
        p.rgba.insert(p.rgba.end(), {static_cast<Uint8>(byte(random)), static_cast<Uint8>(byte(random)),
                                     static_cast<Uint8>(byte(random)), static_cast<Uint8>(alpha)});
    }
    return p;
}

// The same sampling one pixel at a time: the pixel centre's place in texels less half a texel, clamped
// to the picture, in 256ths; the four texels around it weighed, premultiplied; tinted, faded by the
// rim's strength and blended over what is there.
void ReferencePictureShape(SDL_Surface* surface, const SDL_Rect& clip, const std::vector<SDL_FPoint>& inner,
                           const std::vector<SDL_FPoint>& outer, const TestPicture& picture,
                           const SDL_FRect& box, SDL_Color tint) {
    const SDL_PixelFormat& f = *surface->format;
    const auto sample = [](int pixel, double start, double extent, int texels, int& first, int& next,
                           int& weight) {
        // Four texels stretched over eight pixels from 0: pixel 3 lands at 3.5 * 4 / 8 - 0.5 =
        // 1.25, which is 320 in 256ths, so texel 1 with weight 64 towards texel 2. Pixel 0 lands
        // at -0.25 and is clamped to 0, as are rim pixels whose centres lie just before the box.
        const double at = std::clamp((pixel + 0.5 - start) * texels / extent - 0.5, 0.0, texels - 1.0);
        const long long fixed = std::llround(at * 256);
        first = static_cast<int>(fixed / 256), weight = static_cast<int>(fixed % 256);
        // At the last texel the neighbour is the texel itself, which keeps the read inside the
        // picture; a picture one texel wide works the same way.
        next = std::min(first + 1, texels - 1);
    };
    // The tint's alpha goes in as the shape's strength, so `strength` already combines the rim and
    // the tint, and only the tint's colours are applied below.
    ReferenceCoverage(surface, clip, inner, outer, tint.a, [&](int x, int y, int strength) {
        int x0, x1, wx, y0, y1, wy;
        sample(x, box.x, box.w, picture.width, x0, x1, wx);
        sample(y, box.y, box.h, picture.height, y0, y1, wy);
        const auto texel = [&](int tx, int ty, int c) {
            return std::uint64_t{picture.rgba[static_cast<std::size_t>((ty * picture.width + tx) * 4 + c)]};
        };
        // Channel c premultiplied (c < 3) or alpha (c == 3), weighed.
        const auto weighed = [&](int c) {
            // Colours are multiplied by their own texel's alpha before weighing, so weighed(c)
            // reaches 255 * 255 for a colour but only 255 for alpha.
            const auto value = [&](int tx, int ty) {
                return texel(tx, ty, c) * (c < 3 ? texel(tx, ty, 3) : 1);
            };
            const std::uint64_t upper = value(x0, y0) * (256 - wx) + value(x1, y0) * wx;
            const std::uint64_t lower = value(x0, y1) * (256 - wx) + value(x1, y1) * wx;
            // The weights add up to 256 * 256, hence the shift by 16; adding 32768 first rounds to
            // nearest, unlike the truncating divisions that follow.
            return (upper * (256 - wy) + lower * wy + 32768) >> 16;
        };
        const std::uint64_t alpha = weighed(3) * static_cast<std::uint64_t>(strength) / 255;
        // Needed for exact pixels: colour is rounded apart from alpha and can come to 1 where
        // alpha came to 0, so going on could brighten a pixel that should stay as it was.
        if (alpha == 0) return;
        Uint32 pixel;
        std::memcpy(&pixel, static_cast<Uint8*>(surface->pixels) + y * surface->pitch + 4 * x, 4);
        const Uint8 by[3] = {tint.r, tint.g, tint.b};
        // The target is handled as one 32-bit value with the format's own shifts, which lets the
        // same code serve both surface layouts.
        const int shifts[4] = {f.Rshift, f.Gshift, f.Bshift, f.Ashift};
        Uint32 out = 0;
        for (int c = 0; c < 4; ++c) {
            const std::uint64_t under = (pixel >> shifts[c]) & 0xFF;
            // One 255 takes out the tint, one the strength and one the alpha already multiplied
            // into the colour. At full values 65025 * 255 / 255 * 255 / 65025 gives 255.
            const std::uint64_t source =
                c < 3 ? weighed(c) * by[c] / 255 * static_cast<std::uint64_t>(strength) / (255 * 255) : alpha;
            // The separate rounding can leave a colour one above alpha: source 2 with alpha 1 over
            // 255 adds up to 256. Without the limit that would spill into the next channel's bits.
            out |= static_cast<Uint32>(std::min<std::uint64_t>(255, source + (255 - alpha) * under / 255))
                   << shifts[c];
        }
        std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch + 4 * x, &out, 4);
    });
}

// The same backdrop in another layout. The first surface is freed once converted, so the caller
// owns and frees just the one returned.
SDL_Surface* Backdrop(int side, Uint32 format) {
    SDL_Surface* s = Backdrop(side);
    if (format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, format, 0);
    SDL_FreeSurface(s);
    return converted;
}

}  // namespace

TEST(SpanFill, PicturesInSoftShapesMatchThePixelByPixelSampling) {
    // Avatars and category pictures: round, rounded and square, shrunk and stretched, on fractional
    // boxes, cut by a clip, half off the surface; opaque and see-through pictures, faded and tinted,
    // into both surface layouts the renderer draws in.
    struct Case {
        int pictureWidth, pictureHeight;
        SDL_FRect box;
        float radius;  // -1: round
        bool clear;
        SDL_Color tint;
        bool clipped;
        Uint32 format;
    };
    const SDL_Color white{255, 255, 255, 255}, faded{255, 255, 255, 140}, red{255, 60, 60, 255},
        dim{120, 200, 90, 33};
    const Case cases[] = {
        {256, 256, {20.3f, 30.6f, 96.5f, 96.5f}, -1, false, white, false, SDL_PIXELFORMAT_RGBA32},  // shrunk
        {256, 256, {20.3f, 30.6f, 96.5f, 96.5f}, -1, false, white, true, SDL_PIXELFORMAT_ARGB8888},
        {128, 128, {10, 10, 128, 128}, -1, false, faded, false, SDL_PIXELFORMAT_RGBA32},        // one to one
        {7, 5, {15.7f, 22.2f, 140.4f, 100.9f}, 12, false, red, false, SDL_PIXELFORMAT_RGBA32},  // stretched
        {7, 5, {15.7f, 22.2f, 140.4f, 100.9f}, 12, true, dim, true, SDL_PIXELFORMAT_ARGB8888},
        {64, 40, {-40.5f, 60.25f, 120, 75}, 0, true, white, false, SDL_PIXELFORMAT_RGBA32},  // off the left
        {64, 64, {100.8f, 130.1f, 90, 90}, -1, true, faded, false, SDL_PIXELFORMAT_RGBA32},  // off two sides
        {1, 1, {50, 50, 40.5f, 40.5f}, -1, false, red, false, SDL_PIXELFORMAT_RGBA32},       // a single texel
        {300, 20, {5.5f, 80.5f, 150, 10}, 5, false, white, true, SDL_PIXELFORMAT_RGBA32},    // a thin strip
        {33, 97, {60.1f, 3.9f, 35.3f, 150.2f}, 17.6f, true, dim, false, SDL_PIXELFORMAT_ARGB8888},
    };
    constexpr int side = 160;
    unsigned seed = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.pictureWidth << "x" << c.pictureHeight << " on " << c.box.x << "," << c.box.y << " "
                     << c.box.w << "x" << c.box.h << " r" << c.radius << " tint alpha " << int{c.tint.a}
                     << (c.clipped ? " clipped" : ""));
        // Each case gets its own seed and so its own picture, the same on every run with a given
        // standard library.
        const TestPicture picture = Noise(c.pictureWidth, c.pictureHeight, c.clear, seed++);
        // A negative radius means the largest that fits, half the shorter side; others are held to
        // that limit, so arcs do not overlap.
        const float full = std::min(c.box.w, c.box.h) / 2, r = c.radius < 0 ? full : std::min(c.radius, full);
        const int segments = r <= 0 ? 0 : std::clamp(static_cast<int>(r / 3), 3, 16);
        const auto inner = Rounded(c.box.x, c.box.y, c.box.w, c.box.h, r, -0.5f, segments, 0);
        const auto outer = Rounded(c.box.x, c.box.y, c.box.w, c.box.h, r, 0.5f, segments, 0);
        const SDL_Rect clip = c.clipped ? SDL_Rect{30, 41, 77, 52} : SDL_Rect{0, 0, side, side};
        SDL_Surface* fast = Backdrop(side, c.format);
        SDL_Surface* plain = Backdrop(side, c.format);
        // The outlines are snapped to whole pixels but the box keeps its fractions, so the
        // sampling follows the exact position. With the box at 20.3 the outer outline begins at
        // pixel 19, whose centre lies before the box and takes the first texel.
        FillPictureShape(fast, clip, inner, outer, picture.Pixels(), c.box, c.tint);
        ReferencePictureShape(plain, clip, inner, outer, picture, c.box, c.tint);
        EXPECT_EQ(std::memcmp(fast->pixels, plain->pixels, static_cast<std::size_t>(side * fast->pitch)), 0);
        SDL_FreeSurface(fast);
        SDL_FreeSurface(plain);
    }
}

TEST(SpanFill, APictureWithABrokenBoxOrShortRowsDrawsNothing) {
    constexpr int side = 64;
    const TestPicture picture = Noise(8, 8, false, 1);
    const auto inner = Rounded(10, 10, 40, 40, 20, -0.5f, 6, 0);
    const auto outer = Rounded(10, 10, 40, 40, 20, 0.5f, 6, 0);
    PicturePixels shortRows = picture.Pixels();
    // A row of 8 texels needs 32 bytes, so a pitch of 8 describes rows too short for the stated
    // width.
    shortRows.pitch = 8;
    // One thing is wrong in each entry: a box position that is not a number, a width of zero, a
    // negative height, rows that are too short, and a picture with no pixels at all.
    const struct {
        PicturePixels pixels;
        SDL_FRect box;
    } broken[] = {{picture.Pixels(), {std::nanf(""), 10, 40, 40}},
                  {picture.Pixels(), {10, 10, 0, 40}},
                  {picture.Pixels(), {10, 10, 40, -3}},
                  {shortRows, {10, 10, 40, 40}},
                  {{}, {10, 10, 40, 40}}};
    SDL_Surface* untouched = Backdrop(side);
    SDL_Surface* drawn = Backdrop(side);
    // All entries draw on the same surface, so once one of them leaves a mark the later
    // comparisons fail too; the first failure reported is the one to look at.
    for (const auto& b : broken) {
        FillPictureShape(drawn, {0, 0, side, side}, inner, outer, b.pixels, b.box, {255, 255, 255, 255});
        EXPECT_EQ(
            std::memcmp(drawn->pixels, untouched->pixels, static_cast<std::size_t>(side * drawn->pitch)), 0)
            << b.box.x << " " << b.box.w << " " << b.box.h << " pitch " << b.pixels.pitch;
    }
    SDL_FreeSurface(untouched);
    SDL_FreeSurface(drawn);
}
