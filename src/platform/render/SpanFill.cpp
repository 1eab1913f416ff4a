// SpanFill: rows of a convex shape on whole-pixel vertices, a constant blend inside, a fade on the rim;
// rows of a tinted picture, texel by texel.
#include "platform/render/SpanFill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORLO_WIDE_BLEND 1
#endif

namespace Platform {

namespace {

// A vertex where the rasteriser puts it: the fraction dropped. Kept to a range far beyond any surface,
// so that the sums below cannot overflow.
SDL_Point Snap(SDL_FPoint p) {
    constexpr float limit = 1 << 24;
    return {static_cast<int>(std::clamp(p.x, -limit, limit)),
            static_cast<int>(std::clamp(p.y, -limit, limit))};
}

long long FloorDiv(long long n, long long d) {  // d > 0
    return n / d - (n % d != 0 && n < 0 ? 1 : 0);
}
long long CeilDiv(long long n, long long d) {
    return -FloorDiv(-n, d);
}

// The pixels [first, end) of each row from `top` whose centres lie inside a convex outline: a centre a
// left edge passes through is inside, one a right edge passes through is not. Exact, in whole numbers,
// so that a shape moved by whole pixels covers the same pixels moved.
struct Crossings {
    int top = 0;
    std::vector<int> first, end;

    // Reuses the rows of the last outline: shapes are drawn by the hundred every frame.
    void Reset(const std::vector<SDL_Point>& outline, int top, int bottom) {
        this->top = top;
        first.assign(static_cast<std::size_t>(std::max(0, bottom - top)), INT_MAX);
        end.assign(first.size(), INT_MIN);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const SDL_Point a = outline[i], b = outline[(i + 1) % outline.size()];
            if (a.y == b.y) continue;
            // The crossing less half a pixel on row y is ((2 a.x − 1) dy + (2 (y − a.y) + 1) dx) / 2 dy,
            // its ceiling the first centre right of it.
            long long dx = b.x - a.x, dy = b.y - a.y;
            if (dy < 0) dx = -dx, dy = -dy;
            for (int y = std::max(std::min(a.y, b.y), top); y < std::min(std::max(a.y, b.y), bottom); ++y) {
                const long long n = (2LL * a.x - 1) * dy + (2LL * (y - a.y) + 1) * dx;
                const int x = static_cast<int>(CeilDiv(n, 2 * dy));
                const auto row = static_cast<std::size_t>(y - top);
                first[row] = std::min(first[row], x);
                end[row] = std::max(end[row], x);
            }
        }
    }
    bool Span(int y, int& from, int& to) const {
        const auto row = static_cast<std::size_t>(y - top);
        if (y < top || row >= first.size() || first[row] == INT_MAX) return false;
        from = first[row];
        to = end[row];
        return from < to;
    }
};

// One triangle of the rim, in half pixels so that pixel centres are whole: its alpha at a centre is
// the rasteriser's, the vertices' alphas weighted by the opposite sub-triangles, the fraction dropped.
struct RimTriangle {
    long long x[3], y[3];
    int alpha[3];
    long long area;           // twice the signed area, in half pixels
    int top, bottom;          // the rows it may touch
    int leftmost, rightmost;  // and the columns, with a pixel to spare

    RimTriangle(SDL_Point a, int alphaA, SDL_Point b, int alphaB, SDL_Point c, int alphaC)
        : x{2LL * a.x, 2LL * b.x, 2LL * c.x},
          y{2LL * a.y, 2LL * b.y, 2LL * c.y},
          alpha{alphaA, alphaB, alphaC} {
        area = Cross(0, 1, x[2], y[2]);
        top = std::min({a.y, b.y, c.y});
        bottom = std::max({a.y, b.y, c.y});
        leftmost = std::min({a.x, b.x, c.x}) - 1;
        rightmost = std::max({a.x, b.x, c.x}) + 1;
    }
    long long Cross(int i, int j, long long px, long long py) const {
        return (x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]);
    }
    // Row py: the pixels [first, last] whose centres are inside, and the weighted sum of the vertices'
    // alphas at pixel px, sum + step × px; the alpha there is that over the area. Each weight is linear
    // along the row, so each edge bounds the run from one side. False when no centre of the row is inside.
    bool Run(int py, int& first, int& last, long long& sum, long long& step) const {
        if (area == 0) return false;
        const long long cy = 2LL * py + 1, sign = area > 0 ? 1 : -1;
        long long low = -(1LL << 40), high = 1LL << 40;
        sum = step = 0;
        const std::pair<int, int> edges[3] = {{1, 2}, {2, 0}, {0, 1}};  // the weight of vertex 0, 1, 2
        for (int k = 0; k < 3; ++k) {
            const auto [i, j] = edges[k];
            // sign × Cross(i, j) at the centre of pixel px is c + slope × px.
            const long long c = sign * ((x[j] - x[i]) * (cy - y[i]) - (y[j] - y[i]) * (1 - x[i]));
            const long long slope = -2 * sign * (y[j] - y[i]);
            sum += c * alpha[k];
            step += slope * alpha[k];
            if (slope == 0) {
                if (c < 0) return false;
            } else if (slope > 0) {
                low = std::max(low, CeilDiv(-c, slope));
            } else {
                high = std::min(high, FloorDiv(c, -slope));
            }
        }
        if (low > high) return false;
        first = static_cast<int>(std::max(low, -(1LL << 30)));
        last = static_cast<int>(std::min(high, 1LL << 30));
        return true;
    }
};

// The integer blend of the software renderer's blitter, one pixel at a time: each channel becomes
// (source × alpha) / 256 + (destination × (255 − alpha)) / 256, alpha's own source term being
// (alpha × 255) / 256. `add` holds the four source terms packed as a pixel; no channel carries over.
inline Uint32 Blend(Uint32 d, Uint32 keep, Uint32 add) {
    const Uint32 even = ((d & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu;
    const Uint32 odd = (((d >> 8) & 0x00FF00FFu) * keep) & 0xFF00FF00u;
    return (even | odd) + add;
}

struct Source {
    const SDL_PixelFormat* format;
    SDL_Color color;
    // The pixel that alpha a adds to whatever lies under it.
    Uint32 Add(Uint32 a) const {
        const auto term = [a](Uint32 c) { return (c * a) >> 8; };
        return term(color.r) << format->Rshift | term(color.g) << format->Gshift |
               term(color.b) << format->Bshift | term(255) << format->Ashift;
    }
    Uint32 Opaque() const {
        return Uint32{color.r} << format->Rshift | Uint32{color.g} << format->Gshift |
               Uint32{color.b} << format->Bshift | 255u << format->Ashift;
    }
};

#if defined(VORLO_WIDE_BLEND)
// Eight pixels at a time where the processor has the wider registers: the same lanes as the four-pixel
// loop below (unpacking and packing stay within each half), so the same pixels. Returns how many it did.
__attribute__((target("avx2"))) int BlendEight(Uint32* pixels, int count, Uint32 keep, Uint32 add) {
    const __m256i zero = _mm256_setzero_si256(), keeps = _mm256_set1_epi16(static_cast<short>(keep)),
                  adds = _mm256_set1_epi32(static_cast<int>(add));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keeps), 8);
        const __m256i high = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keeps), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i),
                            _mm256_add_epi8(_mm256_packus_epi16(low, high), adds));
    }
    return i;
}

const bool wideBlend = __builtin_cpu_supports("avx2");

// x / 255 for every x up to 255 × 255, in each 16-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i Divide255(__m256i x) {
    const __m256i one = _mm256_set1_epi16(1);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8)), 8);
}

// Four pixels in 16-bit lanes: the texels (blue, green, red, alpha as the picture stores them) over
// the destination, by the steps of BlendPicture's four-at-a-time loop.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendTexels(__m256i texels, __m256i under,
                                                                          __m256i tints, __m256i tintAlpha) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i opaque = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    const __m256i rgba = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(texels, _MM_SHUFFLE(3, 0, 1, 2)),
                                                _MM_SHUFFLE(3, 0, 1, 2));
    const __m256i alphas = Divide255(_mm256_mullo_epi16(rgba, tintAlpha));
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(alphas, _MM_SHUFFLE(3, 3, 3, 3)),
                                                 _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i tinted = Divide255(_mm256_mullo_epi16(_mm256_or_si256(rgba, opaque), tints));
    const __m256i kept = Divide255(_mm256_mullo_epi16(under, _mm256_sub_epi16(full, alpha)));
    return _mm256_add_epi16(Divide255(_mm256_mullo_epi16(tinted, alpha)), kept);
}

// Eight texels of a tinted picture at a time over a surface stored red, green, blue, alpha: the same
// lanes and steps as the four-at-a-time loop in BlendPicture, so the same pixels. Returns how many it did.
__attribute__((target("avx2"))) int BlendTexelsEight(Uint32* row, const Uint32* source, const int* column,
                                                     int count, SDL_Color tint) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i tints = _mm256_setr_epi16(tint.r, tint.g, tint.b, 255, tint.r, tint.g, tint.b, 255, tint.r,
                                            tint.g, tint.b, 255, tint.r, tint.g, tint.b, 255);
    const __m256i tintAlpha = _mm256_set1_epi16(tint.a);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        Uint32 t[8];
        Uint32 any = 0;
        for (int k = 0; k < 8; ++k) any |= t[k] = source[column[i + k]];
        if ((any >> 24) == 0) continue;  // all clear
        const __m256i texels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i low = BlendTexels(_mm256_unpacklo_epi8(texels, zero), _mm256_unpacklo_epi8(under, zero),
                                        tints, tintAlpha);
        const __m256i high = BlendTexels(_mm256_unpackhi_epi8(texels, zero),
                                         _mm256_unpackhi_epi8(under, zero), tints, tintAlpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_packus_epi16(low, high));
    }
    return i;
}
#endif

void BlendRun(Uint32* pixels, int count, const Source& source, Uint32 alpha) {
    if (count <= 0 || alpha == 0) return;
    if (alpha >= 255) {
        std::fill(pixels, pixels + count, source.Opaque());
        return;
    }
    const Uint32 keep = 255 - alpha, add = source.Add(alpha);
    int i = 0;
#if defined(VORLO_WIDE_BLEND)
    if (wideBlend && count >= 8) i = BlendEight(pixels, count, keep, add);
#endif
#if defined(__SSE2__)
    // Four pixels at a time, each channel widened to 16 bits: the same products and shifts as Blend.
    const __m128i zero = _mm_setzero_si128(), keeps = _mm_set1_epi16(static_cast<short>(keep)),
                  adds = _mm_set1_epi32(static_cast<int>(add));
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keeps), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keeps), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                         _mm_add_epi8(_mm_packus_epi16(low, high), adds));
    }
#endif
    for (; i < count; ++i) pixels[i] = Blend(pixels[i], keep, add);
}

// Which pixels of a shape its soft rim fades, and by how much, worked out once for a shape's pixel
// outlines: rows, buttons and avatars repeat frame after frame, and a list's rows scroll through the
// same few sub-pixel phases. Held in whole pixels from the outer outline's top-left vertex, so that a
// shape moved by whole pixels finds the same one.
struct Coverage {
    // Columns [outFirst, outEnd) of a row are the shape's, [inFirst, inEnd) of them at full strength;
    // the rest fade, their weights from `fade` on (left of the solid run, then right of it).
    struct Row {
        int outFirst = 0, inFirst = 0, inEnd = 0, outEnd = 0;
        std::uint32_t fade = 0;
        bool drawn = false;
    };
    // A rim pixel's share of the inner outline's strength: weight / area, the rasteriser's
    // barycentric weights of the rim triangle that holds its centre (zero where none does).
    struct Weight {
        long long weight = 0, area = 1;
    };
    int top = 0;  // the first row held
    std::vector<Row> rows;
    std::vector<Weight> weights;

    // Each rim pixel's alpha for a shape of strength `alpha`, the fraction dropped; the last few
    // strengths asked are kept (a shape and its shadow's copies share a shape, and so do the
    // backdrops of windows stacked over the screen, each faded its own way).
    const Uint8* Alphas(Uint8 alpha) const {
        ++asked;
        Made* oldest = &alphas[0];
        for (Made& made : alphas) {
            if (made.alpha == alpha && made.bytes.size() == weights.size()) {
                made.used = asked;
                return made.bytes.data();
            }
            if (made.used < oldest->used) oldest = &made;
        }
        Made& made = *oldest;
        made.alpha = alpha;
        made.used = asked;
        made.bytes.resize(weights.size());
        for (std::size_t i = 0; i < weights.size(); ++i)
            made.bytes[i] =
                static_cast<Uint8>(std::min<long long>(255, alpha * weights[i].weight / weights[i].area));
        return made.bytes.data();
    }
    std::size_t Bytes() const {
        return sizeof(*this) + rows.size() * sizeof(Row) + weights.size() * (sizeof(Weight) + kept);
    }

    // The rows [first, end) of the shape with these outlines: the rim as the mesh cuts it, a quad
    // between each pair of neighbouring points; each rim pixel takes the first triangle in rim order
    // whose run holds its centre.
    void Measure(const std::vector<SDL_Point>& in, const std::vector<SDL_Point>& out, int first, int end);

  private:
    struct Made {
        int alpha = -1;
        std::uint64_t used = 0;  // when it was last asked for
        std::vector<Uint8> bytes;
    };
    static constexpr int kept = 6;
    mutable Made alphas[kept];
    mutable std::uint64_t asked = 0;
};

void Coverage::Measure(const std::vector<SDL_Point>& in, const std::vector<SDL_Point>& out, int first,
                       int end) {
    thread_local std::vector<RimTriangle> rim;
    thread_local std::vector<std::size_t> byTop, reach;
    thread_local Crossings outRows, inRows;
    top = first;
    rows.assign(static_cast<std::size_t>(std::max(0, end - first)), Row{});
    weights.clear();
    for (Made& made : alphas) made.alpha = -1;
    rim.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::size_t j = (i + 1) % in.size();
        rim.emplace_back(in[i], 1, out[i], 0, out[j], 0);
        rim.emplace_back(in[i], 1, out[j], 0, in[j], 1);
    }
    // A shape without a rim (a pie's pieces) has only flat triangles there, which hold no centre.
    std::erase_if(rim, [](const RimTriangle& t) { return t.area == 0; });
    outRows.Reset(out, first, end);
    inRows.Reset(in, first, end);
    struct Near {
        int first, last;
        long long sum, step, area;
    };
    // Triangles join the set at their top row and leave it at their bottom one; the set keeps rim
    // order. Ties keep rim order, as a stable sort would, without its buffer.
    byTop.resize(rim.size());
    for (std::size_t i = 0; i < byTop.size(); ++i) byTop[i] = i;
    std::sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return rim[a].top != rim[b].top ? rim[a].top < rim[b].top : a < b;
    });
    std::size_t joined = 0;
    int leaving = INT_MAX;  // the first bottom row among those in the set
    reach.clear();
    thread_local std::vector<Near> near;
    for (int y = first; y < end; ++y) {
        for (; joined < byTop.size() && rim[byTop[joined]].top <= y; ++joined) {
            const std::size_t index = byTop[joined];
            if (rim[index].bottom <= y) continue;
            reach.insert(std::lower_bound(reach.begin(), reach.end(), index), index);
            leaving = std::min(leaving, rim[index].bottom);
        }
        if (y >= leaving) {
            std::erase_if(reach, [&](std::size_t index) { return rim[index].bottom <= y; });
            leaving = INT_MAX;
            for (const std::size_t index : reach) leaving = std::min(leaving, rim[index].bottom);
        }
        Row& row = rows[static_cast<std::size_t>(y - first)];
        int outFirst = 0, outEnd = 0, inFirst = 0, inEnd = 0;
        if (!outRows.Span(y, outFirst, outEnd)) continue;
        if (!inRows.Span(y, inFirst, inEnd)) inFirst = inEnd = outEnd;
        inFirst = std::clamp(inFirst, outFirst, outEnd);
        inEnd = std::clamp(inEnd, inFirst, outEnd);
        row = {outFirst, inFirst, inEnd, outEnd, static_cast<std::uint32_t>(weights.size()), true};

        near.clear();
        for (const std::size_t index : reach) {
            const RimTriangle* t = &rim[index];
            // Only the pixels between the outlines fade; a triangle over none of them draws nothing.
            const bool leftSide =
                t->leftmost <= std::min(inFirst - 1, outEnd - 1) && t->rightmost >= outFirst;
            const bool rightSide = t->rightmost >= std::max(inEnd, outFirst) && t->leftmost <= outEnd - 1;
            if (!leftSide && !rightSide) continue;
            Near n{};
            if (!t->Run(y, n.first, n.last, n.sum, n.step)) continue;
            n.area = t->area > 0 ? t->area : -t->area;
            near.push_back(n);
        }
        const auto fade = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                Weight w{};
                for (const Near& n : near) {
                    if (x < n.first || x > n.last) continue;
                    w = {n.sum + n.step * x, n.area};
                    break;
                }
                weights.push_back(w);
            }
        };
        fade(outFirst, inFirst);
        fade(inEnd, outEnd);
    }
}

// A shape's outlines snapped to whole pixels, with the coverage that draws them where it is.
struct Placed {
    std::vector<SDL_Point> in, out;
    int x = 0, y = 0;  // the outer outline's top-left vertex: where the coverage's pixel (0, 0) is
    std::shared_ptr<const Coverage> coverage;

    const Coverage::Row* RowAt(int surfaceRow) const {
        const long long row = static_cast<long long>(surfaceRow) - y - coverage->top;
        if (row < 0 || row >= static_cast<long long>(coverage->rows.size())) return nullptr;
        const Coverage::Row& r = coverage->rows[static_cast<std::size_t>(row)];
        return r.drawn ? &r : nullptr;
    }
};

// Coverages of the shapes drawn lately, by their outlines moved to the origin, the least recently
// used given back past a budget. Shapes larger than a screen are measured afresh, only in the rows
// drawn.
class CoverageCache {
  public:
    // The coverage of rows [first, end) of the surface; `rows` is the surface's height. What is
    // measured is the shape's rows on the surface, so that a shape half off it costs its half.
    std::shared_ptr<const Coverage> Find(const Placed& shape, int first, int end, int rows) {
        const int width = Width(shape.out), height = Height(shape.out);
        if (width > largest || height > largest) {
            auto made = std::make_shared<Coverage>();
            made->Measure(shape.in, shape.out, first - shape.y, end - shape.y);
            return made;
        }
        int from = std::max(0, -shape.y), to = std::min(height, rows - shape.y);
        key.clear();
        for (const SDL_Point& p : shape.in) key.push_back(p.x), key.push_back(p.y);
        for (const SDL_Point& p : shape.out) key.push_back(p.x), key.push_back(p.y);
        auto it = entries.find(key);
        if (it != entries.end()) {
            order.splice(order.begin(), order, it->second.order);
            const Coverage& held = *it->second.coverage;
            const int heldEnd = held.top + static_cast<int>(held.rows.size());
            if (held.top <= from && heldEnd >= to) return it->second.coverage;
            // Seen before with fewer of its rows on the surface: measured again with all of them.
            from = std::min(from, held.top);
            to = std::max(to, heldEnd);
            bytes -= held.Bytes();
        }
        auto made = std::make_shared<Coverage>();
        made->Measure(shape.in, shape.out, from, to);
        bytes += made->Bytes();
        if (it != entries.end()) {
            it->second.coverage = made;
        } else {
            bytes += key.size() * sizeof(int) * 2;
            order.push_front(key);
            entries.emplace(key, Entry{made, order.begin()});
        }
        while (bytes > budget && order.size() > 1) {
            auto last = entries.find(order.back());
            bytes -= last->second.coverage->Bytes() + last->first.size() * sizeof(int) * 2;
            entries.erase(last);
            order.pop_back();
        }
        return made;
    }

  private:
    static constexpr int largest = 4096;
    static constexpr std::size_t budget = 3u << 20;
    static int Width(const std::vector<SDL_Point>& points) {
        int most = 0;
        for (const SDL_Point& p : points) most = std::max(most, p.x);
        return most;
    }
    static int Height(const std::vector<SDL_Point>& points) {
        int most = 0;
        for (const SDL_Point& p : points) most = std::max(most, p.y);
        return most;
    }
    struct Hash {
        std::size_t operator()(const std::vector<int>& values) const {
            std::uint64_t h = 1469598103934665603ull;
            for (const int v : values) h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
            return static_cast<std::size_t>(h);
        }
    };
    struct Entry {
        std::shared_ptr<const Coverage> coverage;
        std::list<std::vector<int>>::iterator order;
    };
    std::vector<int> key;
    std::list<std::vector<int>> order;  // most recent first
    std::unordered_map<std::vector<int>, Entry, Hash> entries;
    std::size_t bytes = 0;
};

// Snaps the outlines, moves them to the outer outline's top-left vertex and finds their coverage for
// the rows of `area` on a surface `rows` high.
void Place(const std::vector<SDL_FPoint>& inner, const std::vector<SDL_FPoint>& outer, const SDL_Rect& area,
           int rows, Placed& placed) {
    thread_local CoverageCache cache;
    placed.in.clear();
    placed.out.clear();
    placed.x = INT_MAX, placed.y = INT_MAX;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        placed.in.push_back(Snap(inner[i]));
        placed.out.push_back(Snap(outer[i]));
        placed.x = std::min(placed.x, placed.out.back().x);
        placed.y = std::min(placed.y, placed.out.back().y);
    }
    for (SDL_Point& p : placed.in) p.x -= placed.x, p.y -= placed.y;
    for (SDL_Point& p : placed.out) p.x -= placed.x, p.y -= placed.y;
    placed.coverage = cache.Find(placed, area.y, area.y + area.h, rows);
}

}  // namespace

bool CanSpanFill(const SDL_Surface* surface) {
    if (!surface || !surface->format || surface->format->BytesPerPixel != 4 || !surface->format->Amask)
        return false;
    const SDL_PixelFormat& f = *surface->format;
    return f.Rshift % 8 == 0 && f.Gshift % 8 == 0 && f.Bshift % 8 == 0 && f.Ashift % 8 == 0;
}

SDL_Rect OutlineBounds(const SDL_FPoint* points, std::size_t count) {
    if (count == 0) return {};
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return {};
        x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y), y1 = std::max(y1, points[i].y);
    }
    // Far beyond any surface: kept in range of an int either way.
    static constexpr float limit = 1 << 28;
    const auto low = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -limit, limit))) - 1; };
    const auto high = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -limit, limit))) + 2; };
    return {low(x0), low(y0), high(x1) - low(x0), high(y1) - low(y0)};
}

void FillSoftShape(SDL_Surface* surface, const SDL_Rect& clip, const std::vector<SDL_FPoint>& inner,
                   const std::vector<SDL_FPoint>& outer, SDL_Color color, const SoftOutlines* hidden) {
    const SoftLayer layer{&inner, &outer, color, hidden};
    FillSoftShapes(surface, clip, &layer, 1);
}

void FillSoftShapes(SDL_Surface* surface, const SDL_Rect& clip, const SoftLayer* layers, std::size_t count) {
    if (!CanSpanFill(surface) || count == 0 || count > maxSoftLayers) return;
    // Each layer made ready as it will be drawn: its rows, the rows it leaves to an opaque shape
    // that follows, its rim's alphas.
    struct Ready {
        Placed shape, under;
        bool hiding = false;
        SDL_Rect area{};
        const Uint8* alphas = nullptr;
    };
    thread_local std::vector<Ready> ready;
    if (ready.size() < count) ready.resize(count);
    int top = INT_MAX, bottom = INT_MIN;
    std::size_t drawn = 0;
    const SoftLayer* shown[maxSoftLayers];
    for (std::size_t k = 0; k < count; ++k) {
        const SoftLayer& layer = layers[k];
        const std::vector<SDL_FPoint>&inner = *layer.inner, &outer = *layer.outer;
        if (layer.color.a == 0 || outer.size() < 3 || inner.size() != outer.size()) continue;
        Ready& r = ready[drawn];
        r.area = {0, 0, surface->w, surface->h};
        // A shape outside the clip costs nothing: clips come in pieces around what covers them.
        const SDL_Rect bounds = OutlineBounds(outer);
        if (!SDL_IntersectRect(&r.area, &clip, &r.area) || !SDL_IntersectRect(&r.area, &bounds, &r.area))
            continue;
        if (OutlineBounds(inner).w == 0) continue;
        Place(inner, outer, r.area, surface->h, r.shape);
        // The rows of the opaque shape that follows: its solid run on a row, as it will fill it.
        const SoftOutlines* hidden = layer.hidden;
        r.hiding = hidden && hidden->inner.size() == hidden->outer.size() && hidden->outer.size() >= 3 &&
                   OutlineBounds(hidden->outer).w > 0 && OutlineBounds(hidden->inner).w > 0;
        if (r.hiding) Place(hidden->inner, hidden->outer, r.area, surface->h, r.under);
        // Fewer layers than a coverage keeps strengths: one layer's alphas outlive the next one's.
        r.alphas = r.shape.coverage->Alphas(layer.color.a);
        top = std::min(top, r.area.y);
        bottom = std::max(bottom, r.area.y + r.area.h);
        shown[drawn++] = &layer;
    }
    if (drawn == 0) return;

    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    // Row by row, every layer in turn: the row stays in cache while the layers over it are blended.
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (std::size_t k = 0; k < drawn; ++k) {
            const Ready& r = ready[k];
            if (y < r.area.y || y >= r.area.y + r.area.h) continue;
            const Coverage::Row* at = r.shape.RowAt(y);
            if (!at) continue;
            const SDL_Color color = shown[k]->color;
            const Source source{surface->format, color};
            const int left = r.area.x, right = r.area.x + r.area.w;
            const int outFirst = at->outFirst + r.shape.x, inFirst = at->inFirst + r.shape.x,
                      inEnd = at->inEnd + r.shape.x, outEnd = at->outEnd + r.shape.x;

            // Pixels [hiddenFirst, hiddenEnd) of the row are painted over next.
            int hiddenFirst = INT_MIN, hiddenEnd = INT_MIN;
            if (r.hiding) {
                if (const Coverage::Row* over = r.under.RowAt(y); over && over->inFirst < over->inEnd) {
                    hiddenFirst = over->inFirst + r.under.x;
                    hiddenEnd = over->inEnd + r.under.x;
                }
            }
            const int solidFirst = std::max(inFirst, left), solidEnd = std::min(inEnd, right);
            if (hiddenFirst < hiddenEnd) {
                BlendRun(row + solidFirst, std::min(solidEnd, hiddenFirst) - solidFirst, source, color.a);
                const int after = std::max(solidFirst, hiddenEnd);
                BlendRun(row + after, solidEnd - after, source, color.a);
            } else {
                BlendRun(row + solidFirst, solidEnd - solidFirst, source, color.a);
            }
            // The rim: one alpha a pixel, left of the solid run and right of it.
            const Uint32 opaque = source.Opaque();
            const Uint8* fade = r.alphas + at->fade;
            const auto blend = [&](int first, int end, const Uint8* alpha) {
                for (int x = std::max(first, left); x < std::min(end, right); ++x) {
                    const Uint32 a = alpha[x - first];
                    if (a == 0 || (x >= hiddenFirst && x < hiddenEnd)) continue;
                    // One pixel as BlendRun blends it, without the call.
                    row[x] = a >= 255 ? opaque : Blend(row[x], 255 - a, source.Add(a));
                }
            };
            blend(outFirst, inFirst, fade);
            blend(inEnd, outEnd, fade + (inFirst - outFirst));
        }
    }
    if (locked) SDL_UnlockSurface(surface);
}

bool BlendPicture(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Surface* picture,
                  const SDL_FPoint (&corners)[4], SDL_Color tint) {
    if (!CanSpanFill(surface) || !picture || picture->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        picture->w <= 0 || picture->h <= 0 || SDL_MUSTLOCK(picture))
        return false;
    const SDL_Point a = Snap(corners[0]), b = Snap(corners[1]), d = Snap(corners[2]), e = Snap(corners[3]);
    if (a.y != b.y || d.y != e.y || a.x != d.x || b.x != e.x || a.x >= b.x || a.y >= d.y) return false;
    if (tint.a == 0) return true;
    SDL_Rect area{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&area, &clip, &area)) return true;
    const int left = std::max(area.x, a.x), right = std::min(area.x + area.w, b.x);
    const int top = std::max(area.y, a.y), bottom = std::min(area.y + area.h, d.y);
    if (left >= right || top >= bottom) return true;

    // The texel under a pixel centre (in half pixels), the corners holding the picture's first and last
    // texel; the fraction dropped.
    const auto texel = [](int pixel, int from, int to, int last) {
        const long long centre = 2LL * pixel + 1, start = 2LL * from, span = 2LL * (to - from);
        return static_cast<int>(last * (centre - start) / span);
    };
    thread_local std::vector<int> columns;  // kept from one picture to the next
    columns.resize(static_cast<std::size_t>(right - left));
    for (int x = left; x < right; ++x)
        columns[static_cast<std::size_t>(x - left)] = texel(x, a.x, b.x, picture->w - 1);

    const SDL_PixelFormat& f = *surface->format;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
#if defined(__SSE2__)
    // Red, green, blue, alpha in memory (the off-screen surface): four pixels at a time.
    const bool quads = f.Rshift == 0 && f.Gshift == 8 && f.Bshift == 16 && f.Ashift == 24;
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    const __m128i tints = _mm_setr_epi16(tint.r, tint.g, tint.b, 255, tint.r, tint.g, tint.b, 255);
    const __m128i tintAlpha = _mm_set1_epi16(tint.a), opaque = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    // x / 255 for every x up to 255 × 255, in each 16-bit lane.
    const auto divide = [one](__m128i x) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    // Two pixels in 16-bit lanes: the texels (blue, green, red, alpha as the picture stores them)
    // over the destination, by the same steps as one pixel below.
    const auto blend = [&](__m128i texels, __m128i under) {
        const __m128i rgba = _mm_shufflehi_epi16(_mm_shufflelo_epi16(texels, _MM_SHUFFLE(3, 0, 1, 2)),
                                                 _MM_SHUFFLE(3, 0, 1, 2));
        const __m128i alphas = divide(_mm_mullo_epi16(rgba, tintAlpha));
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(alphas, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
        // The alpha lane counts as 255 there: the pixel's own alpha is `alpha`.
        const __m128i tinted = divide(_mm_mullo_epi16(_mm_or_si128(rgba, opaque), tints));
        const __m128i kept = divide(_mm_mullo_epi16(under, _mm_sub_epi16(full, alpha)));
        return _mm_add_epi16(divide(_mm_mullo_epi16(tinted, alpha)), kept);
    };
#endif
    for (int y = top; y < bottom; ++y) {
        const auto* source = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(picture->pixels) + texel(y, a.y, d.y, picture->h - 1) * picture->pitch);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        int x = left;
#if defined(VORLO_WIDE_BLEND)
        if (quads && wideBlend) x += BlendTexelsEight(row + x, source, columns.data(), right - left, tint);
#endif
#if defined(__SSE2__)
        for (; quads && x + 4 <= right; x += 4) {
            const int* column = &columns[static_cast<std::size_t>(x - left)];
            const Uint32 t0 = source[column[0]], t1 = source[column[1]], t2 = source[column[2]],
                         t3 = source[column[3]];
            if (((t0 | t1 | t2 | t3) >> 24) == 0) continue;  // all clear
            const __m128i texels = _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1),
                                                  static_cast<int>(t2), static_cast<int>(t3));
            const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i low = blend(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(under, zero));
            const __m128i high = blend(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(under, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(low, high));
        }
#endif
        for (; x < right; ++x) {
            const Uint32 s = source[columns[static_cast<std::size_t>(x - left)]];
            // The blitter's steps: tint, alpha, then premultiply, each divided by 255 and truncated.
            const Uint32 alpha = (s >> 24) * tint.a / 255;
            if (alpha == 0) continue;
            const Uint32 keep = 255 - alpha, dst = row[x];
            const auto channel = [&](Uint32 picked, Uint8 by, int shift) {
                const Uint32 c = picked * by / 255 * alpha / 255;
                return (c + keep * ((dst >> shift) & 0xFF) / 255) << shift;
            };
            row[x] = channel((s >> 16) & 0xFF, tint.r, f.Rshift) |
                     channel((s >> 8) & 0xFF, tint.g, f.Gshift) | channel(s & 0xFF, tint.b, f.Bshift) |
                     channel(255, 255, f.Ashift);
        }
    }
    if (locked) SDL_UnlockSurface(surface);
    return true;
}

#if defined(VORLO_WIDE_BLEND)
// The four texels around a sample weighed, premultiplied, one 32-bit lane a channel (red, green, blue
// from the picture's bytes, alpha last): the same sums as the plain form, which stay inside 32 bits.
__attribute__((target("sse4.1"))) void WeighTexels(const Uint8* p00, const Uint8* p10, const Uint8* p01,
                                                   const Uint8* p11, Uint32 rightWeight, Uint32 below,
                                                   Uint32 (&out)[4]) {
    const auto load = [](const Uint8* p) __attribute__((target("sse4.1"))) {
        Uint32 v;
        std::memcpy(&v, p, 4);
        const __m128i lanes = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(v)));
        // Colour times alpha; alpha times one.
        const __m128i alpha = _mm_shuffle_epi32(lanes, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_mullo_epi32(lanes, _mm_blend_epi16(alpha, _mm_set1_epi32(1), 0xC0));
    };
    const __m128i right = _mm_set1_epi32(static_cast<int>(rightWeight)),
                  left = _mm_set1_epi32(static_cast<int>(256 - rightWeight));
    const __m128i upper = _mm_add_epi32(_mm_mullo_epi32(load(p00), left), _mm_mullo_epi32(load(p10), right));
    const __m128i lower = _mm_add_epi32(_mm_mullo_epi32(load(p01), left), _mm_mullo_epi32(load(p11), right));
    const __m128i sum =
        _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(upper, _mm_set1_epi32(static_cast<int>(256 - below))),
                                    _mm_mullo_epi32(lower, _mm_set1_epi32(static_cast<int>(below)))),
                      _mm_set1_epi32(32768));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_srli_epi32(sum, 16));
}

const bool weighWide = __builtin_cpu_supports("sse4.1");

// x / 255 in each 32-bit lane, for any x: the multiply and shift a compiler makes of it, on the even
// lanes and then the odd ones.
__attribute__((target("avx2"), always_inline)) inline __m256i Divide255Wide(__m256i x) {
    const __m256i magic = _mm256_set1_epi32(static_cast<int>(0x80808081u));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), 39);
    const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), 39);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

// x / 255 in each 32-bit lane for x up to 255 × 255.
__attribute__((target("avx2"), always_inline)) inline __m256i Divide255Small(__m256i x) {
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// The texel at `p` premultiplied, for two pixels: red, green and blue times alpha, alpha times one,
// one 32-bit lane a channel, a pixel in each half.
__attribute__((target("avx2"), always_inline)) inline __m256i Premultiplied(const Uint8* first,
                                                                            const Uint8* second) {
    Uint32 a, b;
    std::memcpy(&a, first, 4);
    std::memcpy(&b, second, 4);
    const __m256i lanes = _mm256_cvtepu8_epi32(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))));
    const __m256i alpha = _mm256_shuffle_epi32(lanes, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_mullo_epi32(lanes, _mm256_blend_epi32(alpha, _mm256_set1_epi32(1), 0x88));
}

// Pixels [from, to) of a surface row stored red, green, blue, alpha, at the tint's full strength,
// two at a time: the same sums, products and truncated divisions as FillPictureShape's one pixel, in
// 32-bit lanes. Returns the first pixel it left.
__attribute__((target("avx2"))) int SampleRunWide(Uint32* row, int from, int to, int left,
                                                  const TexelStep* columns, const Uint8* upper,
                                                  const Uint8* lower, Uint32 below, SDL_Color tint) {
    const __m256i full = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    const __m256i above = _mm256_set1_epi32(static_cast<int>(256 - below)),
                  under = _mm256_set1_epi32(static_cast<int>(below)), round = _mm256_set1_epi32(32768);
    const __m256i strength = _mm256_set1_epi32(tint.a);
    const __m256i by = _mm256_setr_epi32(tint.r, tint.g, tint.b, 0, tint.r, tint.g, tint.b, 0);
    int x = from;
    for (; x + 2 <= to; x += 2) {
        const TexelStep& one = columns[x - left];
        const TexelStep& two = columns[x + 1 - left];
        const __m256i v00 = Premultiplied(upper + 4 * one.first, upper + 4 * two.first);
        const __m256i v10 = Premultiplied(upper + 4 * one.next, upper + 4 * two.next);
        const __m256i v01 = Premultiplied(lower + 4 * one.first, lower + 4 * two.first);
        const __m256i v11 = Premultiplied(lower + 4 * one.next, lower + 4 * two.next);
        const __m256i rightWeight = _mm256_setr_epi32(one.weight, one.weight, one.weight, one.weight,
                                                      two.weight, two.weight, two.weight, two.weight);
        const __m256i leftWeight = _mm256_sub_epi32(_mm256_set1_epi32(256), rightWeight);
        // Each sum stays below 255 × 255 × 65536, inside 32 bits.
        const __m256i top =
            _mm256_add_epi32(_mm256_mullo_epi32(v00, leftWeight), _mm256_mullo_epi32(v10, rightWeight));
        const __m256i bottom =
            _mm256_add_epi32(_mm256_mullo_epi32(v01, leftWeight), _mm256_mullo_epi32(v11, rightWeight));
        const __m256i weighed = _mm256_srli_epi32(
            _mm256_add_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(top, above), _mm256_mullo_epi32(bottom, under)), round),
            16);
        const __m256i alpha = Divide255Small(
            _mm256_mullo_epi32(_mm256_shuffle_epi32(weighed, _MM_SHUFFLE(3, 3, 3, 3)), strength));
        const __m256i keep = _mm256_sub_epi32(full, alpha);
        // Colour: weighed × tint / 255 × strength / (255 × 255), each division truncated.
        const __m256i tinted = Divide255Wide(_mm256_mullo_epi32(weighed, by));
        const __m256i colour = Divide255Small(Divide255Wide(_mm256_mullo_epi32(tinted, strength)));
        const __m256i source = _mm256_blend_epi32(colour, alpha, 0x88);
        const __m256i dst = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)));
        __m256i out =
            _mm256_min_epu32(_mm256_add_epi32(source, Divide255Small(_mm256_mullo_epi32(keep, dst))), full);
        // Where nothing shows the pixel is left as it was.
        out = _mm256_blendv_epi8(out, dst, _mm256_cmpeq_epi32(alpha, zero));
        const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(out, out), zero);
        row[x] = static_cast<Uint32>(_mm256_cvtsi256_si32(packed));
        row[x + 1] = static_cast<Uint32>(_mm256_extract_epi32(packed, 4));
    }
    return x;
}
#endif

TexelStep SampleAt(int pixel, float start, float extent, int texels) {
    // The centre in texels, less half a texel: texel centres land on whole numbers.
    const double at = (pixel + 0.5 - static_cast<double>(start)) * texels / static_cast<double>(extent) - 0.5;
    const long long fixed = std::llround(std::clamp(at, 0.0, static_cast<double>(texels - 1)) * 256);
    TexelStep step;
    step.first = static_cast<int>(fixed >> 8);
    step.weight = static_cast<int>(fixed & 255);
    step.next = std::min(step.first + 1, texels - 1);
    return step;
}

void FillPictureShape(SDL_Surface* surface, const SDL_Rect& clip, const std::vector<SDL_FPoint>& inner,
                      const std::vector<SDL_FPoint>& outer, const PicturePixels& picture,
                      const SDL_FRect& box, SDL_Color tint) {
    if (!CanSpanFill(surface) || tint.a == 0 || outer.size() < 3 || inner.size() != outer.size() ||
        !picture.rgba || picture.width <= 0 || picture.height <= 0 || picture.pitch < picture.width * 4)
        return;
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.w) || !std::isfinite(box.h) ||
        !(box.w > 0) || !(box.h > 0))
        return;
    SDL_Rect area{0, 0, surface->w, surface->h};
    const SDL_Rect bounds = OutlineBounds(outer);
    if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&area, &bounds, &area)) return;
    if (OutlineBounds(inner).w == 0) return;
    thread_local Placed shape;
    Place(inner, outer, area, surface->h, shape);
    const Uint8* alphas = shape.coverage->Alphas(tint.a);

    thread_local std::vector<TexelStep> columns;
    columns.resize(static_cast<std::size_t>(area.w));
    for (int x = area.x; x < area.x + area.w; ++x)
        columns[static_cast<std::size_t>(x - area.x)] = SampleAt(x, box.x, box.w, picture.width);

    const SDL_PixelFormat& f = *surface->format;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    const int left = area.x, right = area.x + area.w;
    // Red, green, blue, alpha in memory (the off-screen surface): the solid runs two pixels at a time.
    [[maybe_unused]] const bool quads = f.Rshift == 0 && f.Gshift == 8 && f.Bshift == 16 && f.Ashift == 24;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Coverage::Row* at = shape.RowAt(y);
        if (!at) continue;
        const TexelStep down = SampleAt(y, box.y, box.h, picture.height);
        const Uint8* upper = picture.rgba + static_cast<std::ptrdiff_t>(down.first) * picture.pitch;
        const Uint8* lower = picture.rgba + static_cast<std::ptrdiff_t>(down.next) * picture.pitch;
        const Uint32 below = static_cast<Uint32>(down.weight), above = 256 - below;
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        // One pixel at strength s: the premultiplied texel, tinted and faded, over what is there.
        const auto put = [&](int x, Uint32 s) {
            const TexelStep& across = columns[static_cast<std::size_t>(x - left)];
            const Uint8 *p00 = upper + 4 * across.first, *p10 = upper + 4 * across.next,
                        *p01 = lower + 4 * across.first, *p11 = lower + 4 * across.next;
            const Uint32 rightWeight = static_cast<Uint32>(across.weight), leftWeight = 256 - rightWeight;
            // Each sum stays below 255 × 255 × 65536, inside 32 bits.
            const auto mix = [&](Uint32 v00, Uint32 v10, Uint32 v01, Uint32 v11) {
                return ((v00 * leftWeight + v10 * rightWeight) * above +
                        (v01 * leftWeight + v11 * rightWeight) * below + 32768) >>
                       16;
            };
            Uint32 weighed[4];
#if defined(VORLO_WIDE_BLEND)
            if (weighWide) {
                WeighTexels(p00, p10, p01, p11, rightWeight, below, weighed);
            } else
#endif
            {
                for (int c = 0; c < 3; ++c)
                    weighed[c] = mix(p00[c] * Uint32{p00[3]}, p10[c] * Uint32{p10[3]},
                                     p01[c] * Uint32{p01[3]}, p11[c] * Uint32{p11[3]});
                weighed[3] = mix(p00[3], p10[3], p01[3], p11[3]);
            }
            const Uint32 a = weighed[3];
            if (a == 0) return;
            const Uint32 alpha = a * s / 255;
            if (alpha == 0) return;
            const Uint32 keep = 255 - alpha, dst = row[x];
            const auto channel = [&](int c, Uint8 by, int shift) {
                const Uint32 source = weighed[c] * by / 255 * s / (255 * 255);
                return std::min<Uint32>(255, source + keep * ((dst >> shift) & 0xFF) / 255) << shift;
            };
            row[x] = channel(0, tint.r, f.Rshift) | channel(1, tint.g, f.Gshift) |
                     channel(2, tint.b, f.Bshift) |
                     (std::min<Uint32>(255, alpha + keep * ((dst >> f.Ashift) & 0xFF) / 255) << f.Ashift);
        };
        const int outFirst = at->outFirst + shape.x, inFirst = at->inFirst + shape.x,
                  inEnd = at->inEnd + shape.x, outEnd = at->outEnd + shape.x;
        int x = std::max(inFirst, left);
        const int solidEnd = std::min(inEnd, right);
#if defined(VORLO_WIDE_BLEND)
        if (quads && wideBlend)
            x = SampleRunWide(row, x, solidEnd, left, columns.data(), upper, lower, below, tint);
#endif
        for (; x < solidEnd; ++x) put(x, tint.a);
        const Uint8* fade = alphas + at->fade;
        const auto rim = [&](int first, int end, const Uint8* strength) {
            for (int x = std::max(first, left); x < std::min(end, right); ++x)
                if (strength[x - first] != 0) put(x, strength[x - first]);
        };
        rim(outFirst, inFirst, fade);
        rim(inEnd, outEnd, fade + (inFirst - outFirst));
    }
    if (locked) SDL_UnlockSurface(surface);
}

}  // namespace Platform
