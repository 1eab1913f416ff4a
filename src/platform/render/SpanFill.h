// SpanFill: a flat-coloured convex shape with a soft one-pixel rim, or a tinted picture such as a
// line of text, blended row by row straight into a 32-bit surface. It draws what the software renderer makes
// of the same shape as triangles (an inner polygon at full colour, a band out to the outer polygon fading to
// nothing): vertices land on whole pixels the way that rasteriser puts them, the inside uses the same integer
// blend, and the rim fades with the distance between the two outlines. It skips the rasteriser's per-triangle
// scratch surface and bounding-box walk, which cost several times the blending itself on large shapes.
// Which pixels a shape's rim fades, and by how much, is kept for the shapes drawn lately (by their pixel
// outlines, wherever they lie), so a shape drawn again only blends.
#pragma once

#include <SDL.h>

#include <vector>

namespace Platform {

// Whether FillSoftShape can draw into this surface (32 bits a pixel, byte-aligned channels).
bool CanSpanFill(const SDL_Surface* surface);

// A soft shape's two convex outlines in pixels, `outer` around `inner`.
struct SoftOutlines {
    std::vector<SDL_FPoint> inner, outer;
};

// The pixels a shape with this outer outline (or a picture with these corners) may touch, with one to
// spare on each side; empty when a point is not a finite number.
SDL_Rect OutlineBounds(const SDL_FPoint* points, std::size_t count);
inline SDL_Rect OutlineBounds(const std::vector<SDL_FPoint>& points) {
    return OutlineBounds(points.data(), points.size());
}

// Blends `color` over `surface` inside `clip`: full strength inside `inner`, fading to nothing at
// `outer`. Both are convex outlines in pixels, with `outer` around `inner`. `hidden` is an opaque shape
// the caller fills next inside the same clip: the pixels it paints at full strength are left alone.
void FillSoftShape(SDL_Surface* surface, const SDL_Rect& clip, const std::vector<SDL_FPoint>& inner,
                   const std::vector<SDL_FPoint>& outer, SDL_Color color,
                   const SoftOutlines* hidden = nullptr);

// One shape of a stack blended by FillSoftShapes: what FillSoftShape takes.
struct SoftLayer {
    const std::vector<SDL_FPoint>* inner = nullptr;
    const std::vector<SDL_FPoint>* outer = nullptr;
    SDL_Color color{};
    const SoftOutlines* hidden = nullptr;
};
// The most layers FillSoftShapes takes at once (it draws nothing for more).
constexpr std::size_t maxSoftLayers = 5;

// Blends the layers in turn as FillSoftShape blends each, to the same pixels, but a row at a time:
// each row takes every layer before the next row, so a stack of shapes over the same pixels (a
// shadow's copies and the shape on them) reads and writes them once rather than once a layer.
void FillSoftShapes(SDL_Surface* surface, const SDL_Rect& clip, const SoftLayer* layers, std::size_t count);

// Blends a 32-bit ARGB picture, tinted, over `surface` inside `clip` on the upright rectangle with
// corners top-left, top-right, bottom-left and bottom-right, sampled as the rasteriser samples a
// textured quad; transparent pixels are skipped. False, drawing nothing, for any other shape or format.
bool BlendPicture(SDL_Surface* surface, const SDL_Rect& clip, const SDL_Surface* picture,
                  const SDL_FPoint (&corners)[4], SDL_Color tint);

// A picture's pixels: red, green, blue and alpha bytes, rows `pitch` bytes apart, top row first.
struct PicturePixels {
    const Uint8* rgba = nullptr;
    int width = 0, height = 0, pitch = 0;
};

// Blends `picture`, stretched over the pixel box `box`, over `surface` inside `clip`, through the soft
// shape `inner`/`outer` (as FillSoftShape fades it) and tinted by `tint`, whose alpha is the opacity.
// Each pixel centre samples the picture bilinearly between its four nearest texel centres, edges
// clamped, colours premultiplied by their alpha so that clear texels lend no colour.
void FillPictureShape(SDL_Surface* surface, const SDL_Rect& clip, const std::vector<SDL_FPoint>& inner,
                      const std::vector<SDL_FPoint>& outer, const PicturePixels& picture,
                      const SDL_FRect& box, SDL_Color tint);

// Where a pixel centre samples a picture `texels` wide stretched over [start, start + extent): the
// nearer texel and the weight of the next one, in 256ths.
struct TexelStep {
    int first = 0, next = 0, weight = 0;
};
TexelStep SampleAt(int pixel, float start, float extent, int texels);

}  // namespace Platform
