// SdlRenderer: meshes for shapes, fills, pictures and text; clipping; screenshots.
#include "platform/render/SdlRenderer.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "platform/render/SpanFill.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/TextInput.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <type_traits>
#include <unordered_map>

#include <unistd.h>

namespace Platform {

namespace {

// Draws a canvas's node tree through a GPU renderer, into a memory surface that is copied to a
// window, or into an off-screen surface. Render leads to Draw, which lays out the canvas, sets the
// scale and height that ToPixels needs, clears, and walks the tree with DrawNode. For a window
// drawn in memory, CollectDrawn first lists what would be drawn and ChangedArea compares that with
// the last frame, so Draw can be held to what differs. FindCovers and DrawNode number nodes in the
// same walk, which lets Uncovered leave out pixels that a later opaque shape paints. Code that
// writes into the surface directly must flush the renderer's queue first.
constexpr float pi = 3.14159265358979f;

// Values outside 0..1 are clamped and the rest rounded to the nearest step, so 0.5 gives 128. An
// alpha from about 0.998 up becomes 255, which the opacity tests on covers and outlines rely on.
SDL_Color ToSdl(const Color& c) {
    const auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// The edge of a rounded rectangle of size w × h at origin o, grown by g, corner radius r, going round
// counter-clockwise from the top-right corner. Same point count for any g, so two edges pair up.
std::vector<Vec2> Edge(Vec2 o, float w, float h, float r, float g, int segments) {
    // Corner centres go top-right, top-left, bottom-left, bottom-right, with y pointing up. Corner
    // k sweeps from k to k + 1 quarter turns, both ends included: 3 segments give 4 points a
    // corner and 16 in total, while a square outline has 4.
    std::vector<Vec2> points;
    const Vec2 centres[4] = {
        {o.x + w - r, o.y + h - r}, {o.x + r, o.y + h - r}, {o.x + r, o.y + r}, {o.x + w - r, o.y + r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= segments; ++i) {
            const float a = (static_cast<float>(corner) +
                             static_cast<float>(i) / static_cast<float>(std::max(1, segments))) *
                            pi / 2;
            const float cs = std::cos(a), sn = std::sin(a);
            if (r <= 0) {
                // Square corner: push it out along the diagonal so the soft edge stays even.
                const float sx = corner == 0 || corner == 3 ? 1.0f : -1.0f, sy = corner < 2 ? 1.0f : -1.0f;
                points.push_back({centres[corner].x + sx * g, centres[corner].y + sy * g});
                break;
            }
            // The centre stays put and the radius takes up g, so r = 10 with g = -0.5 gives arcs
            // of 9.5 and moves the straight sides in by the same half.
            points.push_back({centres[corner].x + cs * (r + g), centres[corner].y + sn * (r + g)});
        }
    }
    return points;
}

}  // namespace

// The names are matched exactly, in lower case. Other text gives nullopt, so the caller can tell
// an unknown name from "auto".
std::optional<WindowDrawing> ParseWindowDrawing(const std::string& name) {
    if (name == "auto") return WindowDrawing::Auto;
    if (name == "gpu") return WindowDrawing::Gpu;
    if (name == "software") return WindowDrawing::Software;
    return std::nullopt;
}

// The first rule that applies wins, and an explicit wish comes before what was detected. For Auto
// the driver name is looked at first, then the forced software GL, then the render node: "x11",
// not forced, with a node that opens, ends at Gpu.
WindowDrawingChoice ChooseWindowDrawing(WindowDrawing asked, const std::string& videoDriver,
                                        bool softwareGlForced, bool renderNode) {
    if (asked == WindowDrawing::Gpu) return {WindowDrawing::Gpu, "asked for"};
    if (asked == WindowDrawing::Software) return {WindowDrawing::Software, "asked for"};
    if (videoDriver == "offscreen" || videoDriver == "dummy")
        return {WindowDrawing::Software, "the " + videoDriver + " video driver has no GPU"};
    if (softwareGlForced) return {WindowDrawing::Software, "LIBGL_ALWAYS_SOFTWARE is set"};
    if (!renderNode) return {WindowDrawing::Software, "no GPU render node can be opened"};
    return {WindowDrawing::Gpu, "a GPU render node is there"};
}

namespace {

// A render node the user may open, as GL would for a GPU; elsewhere than Linux, assumed there.
bool RenderNodeOpens() {
#ifdef __linux__
    // With the error code a missing /dev/dri does not throw; the loop has no entries and the
    // answer is false. An entry such as renderD128 counts when it can be opened for both reading
    // and writing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0 &&
            access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
#else
    return true;
#endif
}

bool SoftwareGlForced() {
    // Unset, empty, "0" and "false" mean not forced; another value, such as "1", means forced.
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    return forced && *forced && std::string(forced) != "0" && std::string(forced) != "false";
}

}  // namespace

// Callers that name no way of drawing get the GPU path, without the detection that Auto runs.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindowed(const std::string& title, int width, int height,
                                                         bool vsync) {
    return CreateWindowed(title, width, height, vsync, WindowDrawing::Gpu);
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindowed(const std::string& title, int width, int height,
                                                         bool vsync, WindowDrawing drawing) {
    // Video has to be started before the choice below, because Auto asks SDL for the name of the
    // running driver.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Video failed to start: {}", SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // The environment and the render nodes are looked at for Auto alone. An explicit wish is
    // settled by the first two rules of ChooseWindowDrawing, so the other arguments given for it
    // have no effect.
    const WindowDrawingChoice choice =
        drawing == WindowDrawing::Auto
            ? ChooseWindowDrawing(drawing, driver ? driver : "", SoftwareGlForced(), RenderNodeOpens())
            : ChooseWindowDrawing(drawing, "", false, true);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) {
        Log::Error("Window failed to open: {}", SDL_GetError());
        return nullptr;
    }
    if (choice.drawing == WindowDrawing::Software) {
        // The window's surface straight from the video driver: without this SDL may back it with a
        // GL texture, which is what drawing in memory is meant to spare.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(window)) {
            std::unique_ptr<SdlRenderer> r(new SdlRenderer());
            // From here r owns the window, so the null return below closes it too.
            r->window = window;
            // The size is asked in output pixels: on a high-DPI screen a window 800 units wide can
            // need a surface of 1600.
            int w = 0, h = 0;
            SDL_GetWindowSizeInPixels(window, &w, &h);
            if (!r->MakeMemorySurface(w, h)) return nullptr;
            // The watch keeps the bare address of the renderer. Moving the unique_ptr out does not
            // change that address, and the destructor removes the watch before the object goes.
            SDL_AddEventWatch(WatchExposure, r.get());
            Log::Info("Window drawn in memory ({})", choice.reason);
            return r;
        }
        Log::Warning("The window has no surface to draw into ({}); drawing through the GPU renderer",
                     SDL_GetError());
    }
    // Reached for Gpu, and for Software when the window gave no surface. The open window is handed
    // over together with its ownership.
    return CreateGpuWindow(window, vsync);
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateGpuWindow(SDL_Window* window, bool vsync) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    // Stored before the steps that can fail, so that a null return closes the window through the
    // destructor.
    r->window = window;
    r->renderer =
        SDL_CreateRenderer(r->window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!r->renderer) {
        Log::Warning("Hardware renderer unavailable, drawing in software: {}", SDL_GetError());
        // The second attempt asks for SDL's software renderer and leaves out the vsync flag; when
        // it fails as well, the caller gets null.
        r->renderer = SDL_CreateRenderer(r->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->renderer) {
        Log::Error("Renderer failed to start: {}", SDL_GetError());
        return nullptr;
    }
    // Triangles without a texture blend by this mode. Without it the soft rim's falling alpha
    // would be written over the pixels below instead of being mixed with them.
    SDL_SetRenderDrawBlendMode(r->renderer, SDL_BLENDMODE_BLEND);
    return r;
}

// Replaces the surface and its renderer, at the start and after a resize. Textures belong to the
// renderer and the renderer draws into the surface, so they are taken down in that order before
// the new pair is made.
bool SdlRenderer::MakeMemorySurface(int width, int height) {
    DropTextures();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    // The window surface's own layout where it is 32-bit, so presenting is a copy, not a conversion.
    const SDL_Surface* target = SDL_GetWindowSurface(window);
    const Uint32 format = target && (target->format->format == SDL_PIXELFORMAT_RGB888 ||
                                     target->format->format == SDL_PIXELFORMAT_ARGB8888)
                              ? SDL_PIXELFORMAT_ARGB8888
                              : SDL_PIXELFORMAT_RGBA32;
    // SDL gets at least 1 × 1, so a window with no size still has a surface to draw into.
    surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, format);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::Error("The window's drawing surface could not be made: {}", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // The new surface holds no earlier frame to build on, so the next one must be drawn whole.
    drawnValid = false;
    return true;
}

// Called while the old renderer still exists. Texts go completely, pixels included, through
// Forget; namedPixels stays, since those surfaces depend on no renderer. Clearing namedPictures
// also drops its null entries, so a picture that failed to load is tried again.
void SdlRenderer::DropTextures() {
    while (!texts.empty()) Forget(texts.begin());
    for (auto& [name, texture] : namedPictures) {
        if (texture) SDL_DestroyTexture(texture);
    }
    namedPictures.clear();
    for (auto& [key, entry] : pictures) SDL_DestroyTexture(entry.second);
    pictures.clear();
}

void SdlRenderer::PresentMemory(const SDL_Rect& area) {
    // Fetched for every presentation rather than kept, because SDL invalidates a window's surface
    // when the window is resized.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SDL_Rect part = area;
    const SDL_Rect all{0, 0, surface->w, surface->h};
    if (!target || !SDL_IntersectRect(&part, &all, &part)) return;
    // SDL_BlitSurface writes the clipped rectangle back into its destination argument. A copy is
    // passed so that part stays as it was for the update call.
    SDL_Rect to = part;
    // The pixels are to be copied as they are; a surface with alpha would otherwise be blended
    // over the window's last contents.
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(surface, &part, target, &to) != 0 ||
        SDL_UpdateWindowSurfaceRects(window, &part, 1) != 0) {
        // The flag is shared with Mesh: after the first failure in either place, later ones are
        // not logged, or a lasting fault would fill the log frame by frame.
        if (!toldRefusedMesh) Log::Error("The window could not be shown: {}", SDL_GetError());
        toldRefusedMesh = true;
    }
}

std::string SdlRenderer::Describe() const {
    if (DrawsInMemory()) return "software in memory, copied to the window surface";
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "none";
    return std::string(info.name) + ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : "");
}

// There is no window here, so the surface is the whole output and Screenshot reads it back. Sizes
// below 1 are raised to 1.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                SDL_PIXELFORMAT_RGBA32);
    if (r->surface) r->renderer = SDL_CreateSoftwareRenderer(r->surface);
    if (!r->renderer) {
        Log::Error("Off-screen renderer failed to start: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer, SDL_BLENDMODE_BLEND);
    return r;
}

// The event watch goes first because it points at this object. Then textures go before their
// renderer, the renderer before its surface, and the window last.
SdlRenderer::~SdlRenderer() {
    if (DrawsInMemory()) SDL_DelEventWatch(WatchExposure, this);
    for (auto& [key, entry] : texts) {
        if (entry.text.texture) SDL_DestroyTexture(entry.text.texture);
        if (entry.text.pixels) SDL_FreeSurface(entry.text.pixels);
    }
    for (auto& [name, texture] : namedPictures) {
        if (texture) SDL_DestroyTexture(texture);
    }
    for (auto& [key, entry] : pictures) SDL_DestroyTexture(entry.second);
    for (auto& [name, pixels] : namedPixels) {
        if (pixels) SDL_FreeSurface(pixels);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
}

// In memory mode the window is asked rather than the surface, because after a resize the surface
// is behind until FitMemorySurface has run.
int SdlRenderer::Width() const {
    int w = 0, h = 0;
    if (DrawsInMemory()) {
        SDL_GetWindowSizeInPixels(window, &w, &h);
    } else if (renderer) {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    }
    return w;
}

int SdlRenderer::Height() const {
    int w = 0, h = 0;
    if (DrawsInMemory()) {
        SDL_GetWindowSizeInPixels(window, &w, &h);
    } else if (renderer) {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    }
    return h;
}

// Canvas y points up and pixel y points down. With scale 2 and a height of 720, the world point
// (10, 100) lands on pixel (20, 520).
SDL_FPoint SdlRenderer::ToPixels(const Affine& world, Vec2 local) const {
    const Vec2 p = world.Apply(local);
    return {p.x * scale, height - p.y * scale};
}

// SDL queues its drawing, so direct writes to the surface must wait until the queue has run, or
// earlier shapes would be painted over later ones. The result is the clip that the direct drawing
// has to respect: the renderer's, or the whole surface when none is set.
SDL_Rect SdlRenderer::FlushForMemory() {
    SDL_RenderFlush(renderer);
    SDL_Rect clip{0, 0, surface->w, surface->h};
    if (SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &clip);
    return clip;
}

// Takes plain triangles, three vertices each, with no index list. A null texture means flat vertex
// colours.
void SdlRenderer::Mesh(const std::vector<SDL_Vertex>& vertices, SDL_Texture* texture) {
    if (vertices.empty()) return;
    if (SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr,
                           0) != 0) {
        if (!toldRefusedMesh) Log::Error("A shape could not be drawn: {}", SDL_GetError());
        toldRefusedMesh = true;
    }
}

void SdlRenderer::Render(Canvas& canvas) {
    if (DrawsInMemory()) {
        RenderInMemory(canvas);
    } else {
        Draw(canvas);
        SDL_RenderPresent(renderer);
    }
    // Comes after the drawing, when the texts used in this frame have a fresh time and cannot be
    // taken for stale ones.
    ForgetUnusedTexts();
}

void SdlRenderer::ForgetUnusedTexts() {
    const auto keep = static_cast<std::int64_t>(textKeepSeconds * 1000);
    const std::int64_t now = Time::Instance().SteadyMillis();
    // The order is by last use: the stale ones are at its end.
    while (!textOrder.empty()) {
        auto last = texts.find(textOrder.back());
        // Last use gets older towards the back, so the first entry that is young enough ends the
        // search. With 5 seconds to keep, a text idle for 4999 ms stays and one idle for 5000 ms
        // goes.
        if (now - last->second.usedAt < keep) break;
        Forget(last);
    }
    metrics->CloseUnused();
}

void SdlRenderer::Forget(std::unordered_map<TextKey, TextEntry>::iterator entry) {
    const Text& text = entry->second.text;
    // Four bytes a pixel for each copy held: a 100 × 20 text with both pixels and a texture is
    // noted as 16000 bytes.
    FreedMemory::Note(static_cast<std::size_t>(text.width) * text.height * 4 *
                      ((text.pixels ? 1 : 0) + (text.texture ? 1 : 0)));
    if (entry->second.text.texture) SDL_DestroyTexture(entry->second.text.texture);
    if (entry->second.text.pixels) SDL_FreeSurface(entry->second.text.pixels);
    // The list position is stored in the map entry, so the list is trimmed before the entry is
    // erased.
    textOrder.erase(entry->second.order);
    texts.erase(entry);
}

void SdlRenderer::Draw(Canvas& canvas, const SDL_Rect* area) {
    const int w = Width(), h = Height();
    // The canvas takes on the output's size before it is laid out, so a resized window is drawn
    // with the new layout in the same frame.
    if (canvas.ScreenSize() != Vec2{static_cast<float>(w), static_cast<float>(h)}) canvas.SetScreenSize(w, h);
    canvas.Layout();
    // ToPixels and PixelBounds read scale and height, so both are set after the layout and before
    // a node is walked.
    scale = canvas.ScaleFactor();
    height = static_cast<float>(h);
    // Labels not drawn for a while are forgotten (drawn again, their first size is taken as still).
    if (++drawings % 256 == 0)
        std::erase_if(labelSizes,
                      [this](const auto& entry) { return drawings - entry.second.drawing > 256; });
    // DrawLabel fills this list during the walk below, and RenderInMemory reads it after Draw
    // returns.
    stretchedLabels.clear();
    const SDL_Color bg = ToSdl(background);
    // A null area takes off the clip, so a whole drawing is not held to a rectangle left from an
    // earlier one.
    SDL_RenderSetClipRect(renderer, area);
    covers.clear();
    if (surface && spanFills && skipCovered && CanSpanFill(surface)) {
        // FindCovers counts nodes from zero, and the count is set back before DrawNode so that the
        // same node gets the same place in both walks.
        visited = 0;
        FindCovers(canvas.Root(), 1.0f, area);
    }
    if (!covers.empty() || (area && surface)) {
        // Only what no cover paints shows the clear.
        SDL_RenderFlush(renderer);
        SDL_SetClipRect(surface, nullptr);  // the rasteriser leaves its last clip on the surface
        // At zero, the covers all count as later than the background, so each of them may be cut
        // out of it.
        visited = 0;
        std::vector<SDL_Rect> parts;
        Uncovered(area ? *area : SDL_Rect{0, 0, surface->w, surface->h}, parts);
        const Uint32 fill = SDL_MapRGBA(surface->format, bg.r, bg.g, bg.b, 255);
        for (const SDL_Rect& part : parts) SDL_FillRect(surface, &part, fill);
    } else {
        // SDL_RenderClear ignores the clip and wipes the whole target. This is why a partial
        // redraw takes the other branch, where the fill is held to the area.
        SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(renderer);
    }
    visited = 0;
    DrawNode(canvas.Root(), 1.0f, area);
}

// Collects rectangles that are certain to end up opaque, together with the number of the node that
// paints them. A rectangle too large would leave holes in what lies below, so doubtful shapes are
// passed over and sizes lean inwards.
void SdlRenderer::FindCovers(const Node& node, float alpha, const SDL_Rect* clip) {
    // The same walk as DrawNode: what it skips, this skips; opacity and clips as it builds them.
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    // Counted at the same point as in DrawNode, ahead of the opacity test: a faded-out node takes
    // a number in both walks and its children in neither. Moving one of the two increments would
    // tie covers to the wrong nodes.
    const std::size_t order = visited++;
    bool clips = false;
    for (const auto& c : node.Components()) {
        if (!c->Enabled()) continue;
        if (auto* group = dynamic_cast<const OpacityGroup*>(c.get())) alpha *= group->alpha;
        clips = clips || c->ClipsChildren();
    }
    if (alpha <= 0.001f) return;
    const Image* image = node.GetComponent<Image>();
    // Pictures and gradients can hold transparent parts and a fill can leave some of the box open,
    // so only plain filled images qualify. A negative radius, which stands for fully round, is
    // left out as well.
    if (image && image->Enabled() && !image->picture && image->pictureName.empty() &&
        image->fillMethod == FillMethod::None && image->cornerRadius >= 0 && !node.GetComponent<Gradient>()) {
        const Affine& world = node.World();
        const Color color = image->color * image->tint;
        const Vec2 size = node.RectSize();
        // One output pixel in the node's own units: 0.5 at scale 2 for a node that is not scaled
        // itself. The lower bound keeps a node shrunk to nothing from dividing by zero.
        const float pixel = 1.0f / std::max(1e-3f, scale * std::max(world.ScaleX(), world.ScaleY()));
        const float radius = std::min(image->cornerRadius, std::min(size.x, size.y) / 2);
        // The box below is worked out for upright, unmirrored shapes thicker than a pixel. The
        // colour must still round to alpha 255 with the inherited opacity, or what lies beneath
        // would show through.
        if (world.b == 0 && world.c == 0 && world.a > 0 && world.d > 0 && std::min(size.x, size.y) > pixel &&
            ToSdl(color.WithAlpha(color.a * alpha)).a == 255) {
            // The inner outline's box where the fill puts it. A square fills all of it; a rounded one
            // fills the box less its corners' rows, or less their columns, whichever is larger (the
            // straight edges, a pixel to spare beyond each arc).
            const auto inner = Edge({0, 0}, size.x, size.y, 0, -pixel / 2, 0);
            int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
            for (const Vec2& corner : inner) {
                const SDL_FPoint p = ToPixels(world, corner);
                const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            SDL_Rect solid{x0, y0, x1 - x0, y1 - y0};
            if (radius > 0) {
                // For a 100 × 40 box with radius 10 at scale 1, across and down are both 12. The
                // rows then measure 98 × 16 and the columns 76 × 38, so the columns are taken.
                const int across = static_cast<int>(std::ceil(radius * scale * world.a)) + 2;
                const int down = static_cast<int>(std::ceil(radius * scale * world.d)) + 2;
                // A pixel in from the box's other sides too: the arcs' far points are not the box's
                // to the last bit.
                const SDL_Rect rows{x0 + 1, y0 + down, x1 - x0 - 2, y1 - y0 - 2 * down};
                const SDL_Rect columns{x0 + across, y0 + 1, x1 - x0 - 2 * across, y1 - y0 - 2};
                const auto area = [](const SDL_Rect& r) {
                    return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0LL;
                };
                solid = area(rows) >= area(columns) ? rows : columns;
            }
            // A shape hides only what it really paints, so its rectangle is held to the clip in
            // force at this node and to the surface.
            SDL_Rect bounds = clip ? *clip : SDL_Rect{0, 0, surface->w, surface->h};
            const SDL_Rect all{0, 0, surface->w, surface->h};
            SDL_IntersectRect(&bounds, &all, &bounds);
            // Shapes of a row's size and up: below that, the cuts cost more than they save.
            if (solid.w > 0 && solid.h > 0 && SDL_IntersectRect(&solid, &bounds, &solid) &&
                static_cast<long long>(solid.w) * solid.h * 64 >=
                    static_cast<long long>(surface->w) * surface->h) {
                // At 1280 × 720 a cover needs at least 14400 pixels, for example 120 × 120.
                covers.push_back({order, solid});
            }
        }
    }
    SDL_Rect own{};
    const SDL_Rect* childClip = clip;
    if (clips) {
        own = PixelBounds(node);
        if (clip) SDL_IntersectRect(&own, clip, &own);
        childClip = &own;
    }
    for (const auto& child : node.Children()) FindCovers(*child, alpha, childClip);
}

// Splits clip into the rectangles that no later cover paints. The pieces do not overlap, which
// matters for blending: a half-transparent shape filled piece by piece touches a pixel once. An
// empty result means that nothing of it would be seen.
void SdlRenderer::Uncovered(const SDL_Rect& clip, std::vector<SDL_Rect>& parts) const {
    parts.assign(1, clip);
    // Each cover drawn after this node cuts its rectangle out of what is left: above, below, left and
    // right of it. Leaving a cover out only draws pixels that are painted over anyway, so past a
    // number of pieces the rest are not cut.
    std::vector<SDL_Rect> next;
    for (const Cover& cover : covers) {
        // While a node is drawn, visited is one past its number, so its own cover and those of
        // earlier nodes are passed over. Otherwise a shape would be cut away by itself.
        if (cover.order < visited) continue;
        if (parts.size() > 48) break;
        next.clear();
        for (const SDL_Rect& part : parts) {
            SDL_Rect hidden{};
            if (!SDL_IntersectRect(&part, &cover.solid, &hidden)) {
                next.push_back(part);
                continue;
            }
            const int right = part.x + part.w, bottom = part.y + part.h, hiddenBottom = hidden.y + hidden.h;
            // Cutting a 40 × 50 cover at (20, 30) out of a 100 × 100 part leaves 100 × 30 above,
            // 100 × 20 below, 20 × 50 at the left and 40 × 50 at the right: 8000 pixels of 10000.
            // Pieces with no width or height are dropped.
            const SDL_Rect around[4] = {
                {part.x, part.y, part.w, hidden.y - part.y},
                {part.x, hiddenBottom, part.w, bottom - hiddenBottom},
                {part.x, hidden.y, hidden.x - part.x, hidden.h},
                {hidden.x + hidden.w, hidden.y, right - hidden.x - hidden.w, hidden.h}};
            for (const SDL_Rect& piece : around)
                if (piece.w > 0 && piece.h > 0) next.push_back(piece);
        }
        parts.swap(next);
        if (parts.empty()) return;
    }
}

// Parents are drawn before their children, and siblings in order, so later nodes lie on top.
// Opacity is passed down as a product: a group of 0.5 inside another of 0.5 draws at 0.25.
void SdlRenderer::DrawNode(const Node& node, float alpha, const SDL_Rect* clip) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    ++visited;
    const Outline* outline = nullptr;
    bool clips = false;
    // Opacity, outline and clipping are gathered in a pass of their own, so their place among the
    // components does not affect how the images and labels are drawn.
    for (const auto& c : node.Components()) {
        if (!c->Enabled()) continue;
        if (auto* group = dynamic_cast<const OpacityGroup*>(c.get())) alpha *= group->alpha;
        if (auto* o = dynamic_cast<const Outline*>(c.get())) outline = o;
        clips = clips || c->ClipsChildren();
    }
    if (alpha <= 0.001f) return;  // a faded-out subtree costs nothing
    for (const auto& c : node.Components()) {
        // Leaves out items that do not touch the part being redrawn; the node's children are still
        // visited, as they may touch it.
        if (!c->Enabled() || OutsidePart(c.get())) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            if (outline) {
                // Copies that land on the same spot (a distance along one axis, or none) go once
                // each, with the opacity two of them build up: the same shape for half the blending.
                const Vec2 diagonals[4] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
                // With a distance of (0, 2) the four diagonals give (0, 2) and (0, -2) twice each,
                // and the first two entries already differ. Two copies at a = 0.5 build up 0.75,
                // which is the opacity a single one gets here.
                const bool paired = outline->distance.x == 0 || outline->distance.y == 0;
                const float a = outline->color.a * alpha * image->color.a;
                const Color edge = outline->color.WithAlpha(paired ? 1 - (1 - a) * (1 - a) : a);
                // Under an opaque shape, the copies show only around it.
                const Color own = image->color * image->tint;
                SoftOutlines shape;
                // What hides the copies must be opaque itself and have outlines in memory; if
                // either fails, the copies are drawn in full.
                const bool opaque = skipCovered && ToSdl(own.WithAlpha(own.a * alpha)).a == 255 &&
                                    MemoryOutlines(node, *image, {}, shape);
                const int copies = paired ? 2 : 4;
                Vec2 shifts[4];
                for (int k = 0; k < copies; ++k) shifts[k] = outline->distance * diagonals[k];
                // When the stack is taken, the shape itself was its last layer, so the normal
                // drawing below is skipped. Otherwise the copies are drawn one by one and the
                // shape after them.
                if (DrawStack(node, *image, edge, shifts, copies, own.WithAlpha(own.a * alpha),
                              opaque ? &shape : nullptr))
                    continue;
                for (int k = 0; k < copies; ++k)
                    DrawImage(node, *image, edge, shifts[k], opaque ? &shape : nullptr);
            }
            const Color color = image->color * image->tint;
            DrawImage(node, *image, color.WithAlpha(color.a * alpha), {});
        } else if (auto* label = dynamic_cast<const Label*>(c.get())) {
            if (outline) {
                // The edge colour already carries the inherited opacity, so DrawLabel gets 1 for
                // alpha. Passing alpha again would fade the outline twice, 0.5 becoming 0.25.
                const Color edge = outline->color.WithAlpha(outline->color.a * alpha);
                for (Vec2 d : {Vec2{1, 1}, Vec2{-1, 1}, Vec2{1, -1}, Vec2{-1, -1}})
                    DrawLabel(node, *label, &edge, 1, outline->distance * d);
            }
            DrawLabel(node, *label, nullptr, alpha, {});
        }
    }
    SDL_Rect own{};
    const SDL_Rect* childClip = clip;
    if (clips) {
        // The children's clip points at this local rectangle, which lives until they have been
        // drawn. It is the overlap of this node's box with the clip it was given, so nested clips
        // can only get smaller.
        own = PixelBounds(node);
        if (clip) SDL_IntersectRect(&own, clip, &own);
        childClip = &own;
        SDL_RenderSetClipRect(renderer, childClip);
    }
    for (const auto& child : node.Children()) DrawNode(*child, alpha, childClip);
    // The clip is put back before the caret is drawn, so the caret lies over the children and is
    // not cut by this node's own clipping.
    if (clips) SDL_RenderSetClipRect(renderer, clip);
    if (auto* input = node.GetComponent<TextInput>(); input && input->CaretVisible())
        DrawCaret(node, *input, alpha);
}

// Hands the outline copies and, as the last layer, the shape itself to FillSoftShapes together.
// False means that nothing was drawn and the caller must do it piece by piece; true also covers a
// stack that lies outside the clip.
bool SdlRenderer::DrawStack(const Node& node, const Image& image, const Color& edge, const Vec2* shifts,
                            int copies, const Color& color, const SoftOutlines* hidden) {
    if (edge.a <= 0.001f || color.a <= 0.001f) return false;
    SoftOutlines outlines[maxSoftLayers];
    SoftLayer layers[maxSoftLayers];
    if (copies + 1 > static_cast<int>(maxSoftLayers)) return false;
    SDL_Rect reach{};
    for (int k = 0; k <= copies; ++k) {
        // The round with k equal to copies is the shape itself: no shift, its own colour, and
        // nothing that hides it.
        if (!MemoryOutlines(node, image, k < copies ? shifts[k] : Vec2{}, outlines[k])) return false;
        layers[k] = {&outlines[k].inner, &outlines[k].outer, ToSdl(k < copies ? edge : color),
                     k < copies ? hidden : nullptr};
        const SDL_Rect bounds = OutlineBounds(outlines[k].outer);
        if (k == 0) {
            reach = bounds;
        } else {
            // The reach grows to hold the outer outlines of the layers, so one set of pieces
            // serves them all.
            SDL_UnionRect(&reach, &bounds, &reach);
        }
    }
    // Each layer keeps to its own outlines inside these pieces: the pieces only leave out what covers it.
    SDL_Rect clip = FlushForMemory();
    if (!SDL_IntersectRect(&clip, &reach, &clip)) return true;
    std::vector<SDL_Rect> parts;
    Uncovered(clip, parts);
    for (const SDL_Rect& part : parts)
        FillSoftShapes(surface, part, layers, static_cast<std::size_t>(copies) + 1);
    return true;
}

// Tells whether an image can be filled straight into the surface as a flat shape, and if so works
// out its outlines. Asking for the texture loads a picture on first use; one that failed to load
// gives null, and the image is then treated as a flat shape.
bool SdlRenderer::MemoryOutlines(const Node& node, const Image& image, Vec2 shift, SoftOutlines& outlines) {
    if (!surface || !spanFills || !CanSpanFill(surface) || node.GetComponent<Gradient>() ||
        PictureTexture(image))
        return false;
    return ShapeOutlines(node, image, shift, outlines);
}

// Builds the two outlines between which the edge fades, in output pixels, for the filled part of
// the box. False stands for an empty shape, a partial pie or one too thin; the outlines are then
// left as they were.
bool SdlRenderer::ShapeOutlines(const Node& node, const Image& image, Vec2 shift,
                                SoftOutlines& outlines) const {
    const Vec2 size = node.RectSize();
    if (size.x <= 0 || size.y <= 0) return false;
    const Affine world = node.World() * Affine::Translate(shift);
    Vec2 origin{0, 0};
    Vec2 box = size;
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (image.fillMethod == FillMethod::Horizontal) {
        // A box 200 wide filled to 0.25 from the end becomes 50 wide with its origin at x = 150.
        box.x = size.x * fill;
        if (image.fillOrigin == FillOrigin::End) origin.x = size.x - box.x;
    } else if (image.fillMethod == FillMethod::Vertical) {
        box.y = size.y * fill;
        if (image.fillOrigin == FillOrigin::End) origin.y = size.y - box.y;
    }
    if (box.x <= 0 || box.y <= 0 || (image.fillMethod == FillMethod::Radial && fill < 1)) return false;
    const float pixel = 1.0f / std::max(1e-3f, scale * std::max(world.ScaleX(), world.ScaleY()));
    // The inner outline lies half a pixel in from each side, so in a box of one pixel or less its
    // sides would meet or cross.
    if (std::min(box.x, box.y) <= pixel) return false;
    const float full = std::min(box.x, box.y) / 2;
    // Negative means as round as the box allows, and larger radii are held to the same limit: in a
    // 30 × 80 box a radius of 20 becomes 15.
    const float radius = image.cornerRadius < 0 ? full : std::min(image.cornerRadius, full);
    // Larger arcs get more points, from 3 to 16 segments: radius 12 at scale 2 gives 8. Square
    // corners need none.
    const int segments = radius <= 0 ? 0 : std::clamp(static_cast<int>(radius * scale / 3), 3, 16);
    outlines.inner.clear();
    outlines.outer.clear();
    // Half a pixel inwards here and half outwards below make a fade one pixel wide, centred on the
    // true edge. Both calls use the same segment count, so the points pair up.
    for (const Vec2& p : Edge(origin, box.x, box.y, radius, -pixel / 2, segments))
        outlines.inner.push_back(ToPixels(world, p));
    for (const Vec2& p : Edge(origin, box.x, box.y, radius, pixel / 2, segments))
        outlines.outer.push_back(ToPixels(world, p));
    return true;
}

// Tries three routes in turn: a flat shape into the surface, an upright picture into the surface,
// and triangles through Mesh for the rest, such as gradients or a GPU window. A route that does
// not fit has drawn nothing by the time the next one starts.
void SdlRenderer::DrawImage(const Node& node, const Image& image, const Color& color, Vec2 shift,
                            const SoftOutlines* hidden) {
    const Vec2 size = node.RectSize();
    if (size.x <= 0 || size.y <= 0 || color.a <= 0.001f) return;
    if (SoftOutlines shape; MemoryOutlines(node, image, shift, shape)) {
        // A flat shape drawn in memory: blended row by row into the surface, after what is queued.
        // Only the shape's own box is cut around what covers it: fewer pieces, none it misses.
        SDL_Rect clip = FlushForMemory();
        const SDL_Rect bounds = OutlineBounds(shape.outer);
        if (!SDL_IntersectRect(&clip, &bounds, &clip)) return;
        std::vector<SDL_Rect> parts;
        Uncovered(clip, parts);
        for (const SDL_Rect& part : parts)
            FillSoftShape(surface, part, shape.inner, shape.outer, ToSdl(color), hidden);
        return;
    }
    const Affine world = node.World() * Affine::Translate(shift);
    const Gradient* gradient = node.GetComponent<Gradient>();
    SDL_Texture* texture = PictureTexture(image);
    // The picture is sampled over an upright box, so rotated, skewed or mirrored nodes go on to
    // the triangles below, as does a picture whose pixels cannot be had.
    if (texture && !gradient && world.b == 0 && world.c == 0 && world.a > 0 && world.d > 0 && surface &&
        spanFills && CanSpanFill(surface)) {
        // An upright picture in a soft outline (an avatar, a category picture): sampled over its box
        // and blended through the outline's fade in memory, as flat shapes are.
        const PicturePixels pixels = PixelsOf(image);
        SoftOutlines shape;
        if (pixels.rgba && ShapeOutlines(node, image, shift, shape)) {
            // The box spans the node's whole rectangle even when a fill shortens the outline, so a
            // half-filled bar shows half of the picture instead of a squeezed one. The local top,
            // y = size.y, becomes the smaller pixel row.
            const SDL_FPoint topLeft = ToPixels(world, {0, size.y}),
                             bottomRight = ToPixels(world, {size.x, 0});
            const SDL_FRect box{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
            SDL_Rect clip = FlushForMemory();
            const SDL_Rect bounds = OutlineBounds(shape.outer);
            if (!SDL_IntersectRect(&clip, &bounds, &clip)) return;
            std::vector<SDL_Rect> parts;
            Uncovered(clip, parts);
            for (const SDL_Rect& part : parts)
                FillPictureShape(surface, part, shape.inner, shape.outer, pixels, box, ToSdl(color));
            return;
        }
    }

    // The part that is filled: a shorter box for straight fills.
    Vec2 origin{0, 0};
    Vec2 box = size;
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (image.fillMethod == FillMethod::Horizontal) {
        box.x = size.x * fill;
        if (image.fillOrigin == FillOrigin::End) origin.x = size.x - box.x;
    } else if (image.fillMethod == FillMethod::Vertical) {
        box.y = size.y * fill;
        if (image.fillOrigin == FillOrigin::End) origin.y = size.y - box.y;
    }
    if (box.x <= 0 || box.y <= 0 || (image.fillMethod == FillMethod::Radial && fill <= 0)) return;

    const auto vertex = [&](Vec2 local, float alphaFactor) {
        Color c = color;
        if (gradient) {
            // A vertical gradient runs from 0 at the top to 1 at the bottom, a horizontal one from
            // left to right. Both are measured on the whole rectangle, so a partial fill shows a
            // part of the gradient.
            const float t = gradient->direction == GradientDirection::Vertical ? 1.0f - local.y / size.y
                                                                               : local.x / size.x;
            c = c * gradient->gradient.Evaluate(t);
        }
        c.a *= alphaFactor;
        // The soft rim lies half a pixel outside the box; SDL refuses a whole mesh with a texture
        // coordinate outside 0..1, so the picture would not be drawn at all.
        const SDL_FPoint uv{std::clamp(local.x / size.x, 0.0f, 1.0f),
                            std::clamp(1.0f - local.y / size.y, 0.0f, 1.0f)};
        return SDL_Vertex{ToPixels(world, local), ToSdl(c), uv};
    };
    std::vector<SDL_Vertex> mesh;
    const float pixel = 1.0f / std::max(1e-3f, scale * std::max(world.ScaleX(), world.ScaleY()));
    const float full = std::min(box.x, box.y) / 2;
    const float radius = image.cornerRadius < 0 ? full : std::min(image.cornerRadius, full);

    if (image.fillMethod == FillMethod::Radial && fill < 1) {
        // A pie from the top, clockwise; on a round shape along the ellipse, else along the box.
        const Vec2 centre{size.x / 2, size.y / 2};
        // A full turn would have 96 steps and a small pie has at least 8: a fill of 0.25 gives 24.
        const int steps = std::max(8, static_cast<int>(96 * fill));
        // Within half a unit of the largest radius the shape counts as round, and other radii get
        // a pie with a square rim.
        const bool round = radius >= full - 0.5f;
        std::vector<Vec2> rim;
        for (int i = 0; i <= steps; ++i) {
            // The angle starts at a quarter turn, straight up, and falls, which is clockwise with
            // y pointing up. A fill of 0.25 ends at angle 0, on the right.
            const float a = pi / 2 - 2 * pi * fill * static_cast<float>(i) / static_cast<float>(steps);
            const float cs = std::cos(a), sn = std::sin(a);
            // Stretches the direction until it meets the side of the box: at 45 degrees it is
            // 1.414, which puts the point in the corner. The 1e9 stands in where a sine or cosine
            // is near zero, so that the other side decides.
            float reach = round ? 1.0f
                                : std::min(std::fabs(cs) > 1e-6f ? 1.0f / std::fabs(cs) : 1e9f,
                                           std::fabs(sn) > 1e-6f ? 1.0f / std::fabs(sn) : 1e9f);
            rim.push_back({centre.x + cs * reach * size.x / 2, centre.y + sn * reach * size.y / 2});
        }
        if (surface && spanFills && CanSpanFill(surface) && !gradient && !texture) {
            // In memory: the fan's pixels, in pieces of at most a quarter turn so that each is convex;
            // pieces share their edges from the centre, and each pixel along one goes to one side.
            const SDL_Rect clip = FlushForMemory();
            // The steps in a quarter turn: a fill of 0.5 has 48 steps and perPiece 24, so two
            // pieces. A fill below a quarter gives more than its own steps and stays in one piece.
            const int perPiece = std::max(1, static_cast<int>(static_cast<float>(steps) / (4 * fill)));
            std::vector<SDL_FPoint> piece;
            std::vector<SDL_Rect> parts;
            for (int first = 0; first < steps; first += perPiece) {
                piece.assign(1, ToPixels(world, centre));
                // The last rim point of a piece is the first of the next, so no gap opens between
                // them.
                for (int i = first; i <= std::min(steps, first + perPiece); ++i)
                    piece.push_back(ToPixels(world, rim[static_cast<std::size_t>(i)]));
                SDL_Rect area = OutlineBounds(piece);
                if (!SDL_IntersectRect(&area, &clip, &area)) continue;
                Uncovered(area, parts);
                // The same outline is given as inner and outer, which leaves no room for a fade
                // between them.
                for (const SDL_Rect& part : parts) FillSoftShape(surface, part, piece, piece, ToSdl(color));
            }
            return;
        }
        for (std::size_t i = 0; i + 1 < rim.size(); ++i) {
            mesh.push_back(vertex(centre, 1));
            mesh.push_back(vertex(rim[i], 1));
            mesh.push_back(vertex(rim[i + 1], 1));
        }
        Mesh(mesh, texture);
        return;
    }

    const int segments = radius <= 0 ? 0 : std::clamp(static_cast<int>(radius * scale / 3), 3, 16);
    const auto inner = Edge(origin, box.x, box.y, radius, -pixel / 2, segments);
    // The count of points does not depend on the offset, so inner[i] and outer[i] belong together
    // in the rim built below.
    const auto outer = Edge(origin, box.x, box.y, radius, pixel / 2, segments);
    const std::size_t n = inner.size();
    if (gradient) {
        // A fan from the centre, so a middle key of the gradient shows there.
        const Vec2 centre{origin.x + box.x / 2, origin.y + box.y / 2};
        for (std::size_t i = 0; i < n; ++i) {
            mesh.push_back(vertex(centre, 1));
            mesh.push_back(vertex(inner[i], 1));
            mesh.push_back(vertex(inner[(i + 1) % n], 1));
        }
    } else {
        // Vertical slices between each point of the top half and its mirror below. The software
        // rasteriser visits every pixel of a triangle's bounding box, and a fan's corner triangles
        // each span a quarter of the shape; slices keep the boxes tight.
        for (std::size_t i = 0; i + 1 < n / 2; ++i) {
            // Point n - 1 - i is the mirror of point i below the middle. A square has n = 4 and
            // takes one slice of two triangles; 16 points take seven slices.
            mesh.push_back(vertex(inner[i], 1));
            mesh.push_back(vertex(inner[i + 1], 1));
            mesh.push_back(vertex(inner[n - 2 - i], 1));
            mesh.push_back(vertex(inner[i], 1));
            mesh.push_back(vertex(inner[n - 2 - i], 1));
            mesh.push_back(vertex(inner[n - 1 - i], 1));
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Wraps round, so the last point joins the first and the rim closes.
        const std::size_t j = (i + 1) % n;
        // The soft edge: from full colour on the inner line to nothing on the outer one.
        mesh.push_back(vertex(inner[i], 1));
        mesh.push_back(vertex(outer[i], 0));
        mesh.push_back(vertex(outer[j], 0));
        mesh.push_back(vertex(inner[i], 1));
        mesh.push_back(vertex(outer[j], 0));
        mesh.push_back(vertex(inner[j], 1));
    }
    Mesh(mesh, texture);
}

void SdlRenderer::DrawLabel(const Node& node, const Label& label, const Color* overrideColor, float alpha,
                            Vec2 shift) {
    const Vec2 size = node.RectSize();
    if (label.text.empty() || size.x <= 0) return;
    const Affine world = node.World() * Affine::Translate(shift);
    // Arranged with the same size and metrics as in CollectDrawn, so the bounds noted there fit
    // the lines drawn here.
    const TextBlock& block = label.Arrange(size.x, size.y, *metrics);
    // Output pixels for one local unit. The text is made at this size and its width and height are
    // divided by it again below, so its pixels land one to one on the output when the node is
    // scaled evenly.
    const float pixelScale = scale * world.ScaleY();
    const int pixelSize = static_cast<int>(std::lround(block.fontSize * pixelScale));
    if (pixelSize <= 0) return;
    // A label drawn at another size than the last time is scaling in or out: rather than render its
    // text again at every size on the way, the text at the label's own size is stretched over it
    // (unless the text at this size is already made). Once the size holds still the text is rendered
    // exactly, and a label drawn stretched counts as changed, so that happens on the next frame.
    // (A label is drawn again only when its look changed, so "the last time it was drawn" is the
    // same whether the frame is drawn whole or in part.) Within a tenth of its own size the text is
    // always rendered exactly: a label that pulses for ever would otherwise never be sharp.
    auto [was, added] = labelSizes.try_emplace(&label, LabelSize{pixelSize, pixelSize, drawings});
    // Changed once in a drawing: the four outline passes and the label's own pass share the
    // drawing number, and so all compare with the size of the time before.
    if (!added && was->second.drawing != drawings) was->second = {pixelSize, was->second.pixels, drawings};
    int ownSize = static_cast<int>(std::lround(block.fontSize * scale));
    // Setting ownSize to pixelSize turns the stretching off. With an own size of 20, text at 22
    // pixels is still rendered exactly, since 2 × 10 does not exceed 20, while 23 is stretched
    // unless the size holds still.
    if (exactText || !surface || !spanFills || ownSize <= 0 || was->second.before == pixelSize ||
        std::abs(pixelSize - ownSize) * 10 <= ownSize)
        ownSize = pixelSize;
    const float total = block.lineHeight * static_cast<float>(block.lines.size());
    // The top of the first line, counted up from the bottom of the box. Three lines of 20 in a box
    // of 100 start at 100, 80 or 60 for top, middle and bottom.
    float top = label.verticalAlign == VerticalAlign::Top      ? size.y
                : label.verticalAlign == VerticalAlign::Middle ? (size.y + total) / 2
                                                               : total;
    for (const auto& line : block.lines) {
        float x = label.horizontalAlign == HorizontalAlign::Left     ? 0.0f
                  : label.horizontalAlign == HorizontalAlign::Center ? (size.x - line.width) / 2
                                                                     : size.x - line.width;
        for (const auto& run : line.runs) {
            const float advance = metrics->Width(run.text, block.fontSize, label.bold);
            // Exact text that is already in the cache is used even while the label changes size,
            // as it costs no rendering.
            const int made =
                ownSize == pixelSize || HasText(run.text, pixelSize, label.bold) ? pixelSize : ownSize;
            const Text text = TextTexture(run.text, made, label.bold);
            if (made != pixelSize) stretchedLabels.push_back(&label);
            if (text.texture || text.pixels) {
                Color c = overrideColor ? *overrideColor : run.color * label.tint;
                c.a *= alpha;
                // A text 40 pixels wide made at size 20 and shown at size 30 gets 1.5 and covers
                // 60 pixels.
                const float stretch = made == pixelSize ? 1.0f : static_cast<float>(pixelSize) / made;
                const float w = static_cast<float>(text.width) * stretch / pixelScale;
                const float h = static_cast<float>(text.height) * stretch / pixelScale;
                // Centres the rendered text in its line; text taller than the line stands out
                // equally above and below.
                const float y = top - (block.lineHeight - h) / 2;
                const SDL_Color sc = ToSdl(c);
                const SDL_Vertex a{ToPixels(world, {x, y}), sc, {0, 0}},
                    b{ToPixels(world, {x + w, y}), sc, {1, 0}}, d{ToPixels(world, {x, y - h}), sc, {0, 1}},
                    e{ToPixels(world, {x + w, y - h}), sc, {1, 1}};
                const SDL_FPoint corners[4] = {a.position, b.position, d.position, e.position};
                bool blended = false;
                if (surface && spanFills && text.pixels) {
                    SDL_Rect clip = FlushForMemory();
                    const SDL_Rect bounds = OutlineBounds(corners, 4);
                    // An empty clip leaves parts empty, which counts as blended below, so a text
                    // outside the clip does not go to the rasteriser either.
                    if (!SDL_IntersectRect(&clip, &bounds, &clip)) clip = {};
                    std::vector<SDL_Rect> parts;
                    if (clip.w > 0) Uncovered(clip, parts);
                    // The first piece tells whether the text can be blended directly. If it
                    // cannot, the whole text goes through Mesh, which needs a texture made from
                    // the pixels.
                    blended = parts.empty() || BlendPicture(surface, parts[0], text.pixels, corners, sc);
                    for (std::size_t i = 1; blended && i < parts.size(); ++i)
                        BlendPicture(surface, parts[i], text.pixels, corners, sc);
                }
                if (!blended)
                    Mesh({a, b, d, b, e, d},
                         text.texture ? text.texture : TextureOf(run.text, made, label.bold));
            }
            // Moves on even when the run had nothing to show, so spaces and text that could not be
            // made keep their room.
            x += advance;
        }
        top -= block.lineHeight;
    }
}

void SdlRenderer::DrawCaret(const Node&, const TextInput& input, float alpha) {
    const Label* label = input.textLabel.Get();
    if (!label) return;
    const Node& at = label->GetNode();
    const Vec2 size = at.RectSize();
    const std::string shown = input.DisplayText();
    // The caret sits after the characters before it, as shown (dots for passwords).
    std::size_t characters = 0;
    // The caret is a byte offset into the text, and counting the bytes that do not continue a
    // UTF-8 character turns it into characters. For "é1" with the caret at 3 that is 2.
    for (std::size_t i = 0; i < input.Caret(); ++i)
        characters += (static_cast<unsigned char>(input.Text()[i]) & 0xC0) != 0x80;
    std::size_t bytes = 0;
    // Walks the same number of characters through the shown text, whose characters may have other
    // lengths: two dots of three bytes each give a prefix of 6 bytes. Stopping at the end of the
    // text keeps substr in range.
    for (std::size_t seen = 0; bytes < shown.size() && seen < characters; ++seen) {
        ++bytes;
        while (bytes < shown.size() && (static_cast<unsigned char>(shown[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    const float before = metrics->Width(shown.substr(0, bytes), label->fontSize, label->bold);
    const float all = metrics->Width(shown, label->fontSize, label->bold);
    const float start = label->horizontalAlign == HorizontalAlign::Left     ? 0.0f
                        : label->horizontalAlign == HorizontalAlign::Center ? (size.x - all) / 2
                                                                            : size.x - all;
    // Held inside the label's box, so the caret stays visible when the text is wider than its
    // field.
    const float x = std::clamp(start + before, 0.0f, size.x);
    const float lineHeight = metrics->LineHeight(label->fontSize);
    const float y0 = (size.y - lineHeight) / 2, y1 = y0 + lineHeight;
    const float w = 3.0f;
    Color c = label->color;
    c.a *= alpha;
    const SDL_Color sc = ToSdl(c);
    const Affine& world = at.World();
    const SDL_Vertex a{ToPixels(world, {x, y1}), sc, {}}, b{ToPixels(world, {x + w, y1}), sc, {}},
        d{ToPixels(world, {x, y0}), sc, {}}, e{ToPixels(world, {x + w, y0}), sc, {}};
    Mesh({a, b, d, b, e, d}, nullptr);
}

// Gives the text from the cache, making it first if needed. The cache keeps ownership of the
// texture and pixels in the returned copy, which are good only until the entry is forgotten.
SdlRenderer::Text SdlRenderer::TextTexture(const std::string& text, int pixelSize, bool bold) {
    const TextKey key = std::to_string(pixelSize) + (bold ? "b:" : "r:") + text;
    const std::int64_t now = Time::Instance().SteadyMillis();
    if (auto it = texts.find(key); it != texts.end()) {
        // Splicing moves the list node without copying it, so the position stored in the entry
        // stays valid while the text becomes the most recent.
        textOrder.splice(textOrder.begin(), textOrder, it->second.order);
        it->second.usedAt = now;
        return it->second.text;
    }
    Text made;
    // Text of spaces alone, and text whose font or rendering failed, is cached as an empty entry,
    // so it is not tried again until that entry is forgotten.
    if (text.find_first_not_of(' ') != std::string::npos) {
        if (TTF_Font* font = metrics->Font(pixelSize, bold)) {
            // Rendered in white because the colour is multiplied in at drawing time; one entry
            // thus serves differently coloured uses and the outline copies.
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                // In memory the pixels are blended straight in; a texture, a copy of them as big, is
                // made only if the text ever goes through the rasteriser.
                if (surface) {
                    made = {nullptr, s->w, s->h, s};
                } else {
                    made = {SDL_CreateTextureFromSurface(renderer, s), s->w, s->h, nullptr};
                    SDL_FreeSurface(s);
                    if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
                }
            }
        }
    }
    while (texts.size() >= textCacheLimit && !textOrder.empty()) Forget(texts.find(textOrder.back()));
    // Room was made before this point, so the new entry is not among those dropped. The key goes
    // into the list first, because the entry stores its position there.
    textOrder.push_front(key);
    texts.emplace(key, TextEntry{made, textOrder.begin(), now});
    return made;
}

// A plain look-up that does not renew the last use. The key must be put together as in
// TextTexture, or the text would not be found.
bool SdlRenderer::HasText(const std::string& text, int pixelSize, bool bold) const {
    return texts.count(std::to_string(pixelSize) + (bold ? "b:" : "r:") + text) != 0;
}

SDL_Texture* SdlRenderer::TextureOf(const std::string& text, int pixelSize, bool bold) {
    const auto it = texts.find(std::to_string(pixelSize) + (bold ? "b:" : "r:") + text);
    if (it == texts.end() || !it->second.text.pixels) return nullptr;
    // Taken by reference, so that the texture is stored in the cache entry, used again next time
    // and destroyed with it.
    Text& made = it->second.text;
    if (!made.texture) {
        made.texture = SDL_CreateTextureFromSurface(renderer, made.pixels);
        if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    }
    return made.texture;
}

// Gives the texture for an image, or null when it has no usable picture. A picture held in memory
// comes before a name.
SDL_Texture* SdlRenderer::PictureTexture(const Image& image) {
    if (image.picture) {
        const Picture* p = image.picture.get();
        // The cache holds a weak reference, so it does not keep a picture alive. The address alone
        // is not enough as a key, since a new picture can be given the place of one that is gone.
        if (auto it = pictures.find(p); it != pictures.end() && !it->second.first.expired())
            return it->second.second;
        if (auto it = pictures.find(p); it != pictures.end()) {  // an old picture at the same address
            SDL_DestroyTexture(it->second.second);
            pictures.erase(it);
        }
        if (p->width <= 0 || p->height <= 0 ||
            p->rgba.size() < static_cast<std::size_t>(p->width) * p->height * 4) {
            return nullptr;
        }
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 p->width, p->height);
        if (!texture) return nullptr;
        // The pixels are uploaded once, when the entry is made; later calls for the same living
        // picture return this texture without reading them again.
        SDL_UpdateTexture(texture, nullptr, p->rgba.data(), p->width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        pictures[p] = {image.picture, texture};
        return texture;
    }
    if (image.pictureName.empty()) return nullptr;
    if (auto it = namedPictures.find(image.pictureName); it != namedPictures.end()) return it->second;
    SDL_Texture* texture = nullptr;
    // Names come from our own layout files; still, stay inside the asset folder.
    if (image.pictureName.find("..") == std::string::npos) {
        texture = IMG_LoadTexture(renderer, Paths::Asset(image.pictureName).c_str());
    }
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    } else {
        Log::Warning("Picture failed to load: {}", image.pictureName);
    }
    // Failures are stored as null too, so a missing file is tried and logged once instead of on
    // each drawing.
    namedPictures[image.pictureName] = texture;
    return texture;
}

// The same picture as PictureTexture gives, but as pixels in memory. Null pixels in the result
// send DrawImage on to the textured triangles.
PicturePixels SdlRenderer::PixelsOf(const Image& image) {
    if (image.picture) {
        const Picture& p = *image.picture;
        if (p.width <= 0 || p.height <= 0 || p.rgba.size() < static_cast<std::size_t>(p.width) * p.height * 4)
            return {};
        // Points into the picture's own storage, so the result must not outlive the picture.
        return {p.rgba.data(), p.width, p.height, p.width * 4};
    }
    if (image.pictureName.empty() || image.pictureName.find("..") != std::string::npos) return {};
    auto it = namedPixels.find(image.pictureName);
    if (it == namedPixels.end()) {
        // Kept beside the texture: drawn in memory, the picture is read texel by texel.
        SDL_Surface* loaded = IMG_Load(Paths::Asset(image.pictureName).c_str());
        SDL_Surface* converted =
            loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (loaded) SDL_FreeSurface(loaded);
        // A surface that must be locked cannot be read through a plain pointer, so it is treated
        // like a failed load.
        if (converted && SDL_MUSTLOCK(converted)) {
            SDL_FreeSurface(converted);
            converted = nullptr;
        }
        // Null is stored as well, so a file that cannot be read is not loaded again for each
        // drawing.
        it = namedPixels.emplace(image.pictureName, converted).first;
    }
    const SDL_Surface* held = it->second;
    if (!held) return {};
    // The surface's own pitch is passed on, because its rows may be longer than four bytes a
    // pixel.
    return {static_cast<const Uint8*>(held->pixels), held->w, held->h, held->pitch};
}

// The top row comes from the box's upper edge, as y is flipped: with scale 2 and a height of 720,
// a box at (10, 100) of 50 × 20 becomes (20, 480) with 100 × 40 pixels.
SDL_Rect SdlRenderer::PixelBounds(const Node& node) const {
    const Rect b = node.WorldBounds();
    return {static_cast<int>(std::floor(b.x * scale)),
            static_cast<int>(std::floor(height - (b.y + b.height) * scale)),
            static_cast<int>(std::ceil(b.width * scale)), static_cast<int>(std::ceil(b.height * scale))};
}

// Draws the whole canvas anew and saves it, or the part of it that a node covers on the screen. In
// memory mode the surface is first fitted to the window, so the drawing and the read-back agree in
// size.
bool SdlRenderer::Screenshot(Canvas& canvas, const Node* node, const std::string& path) {
    if (DrawsInMemory() && !FitMemorySurface()) return false;
    // Turns off stretched text for this drawing, so a label caught in the middle of scaling is
    // still saved sharp.
    exactText = true;
    Draw(canvas);
    exactText = false;
    SDL_Rect area{0, 0, Width(), Height()};
    if (node) {
        SDL_Rect wanted = PixelBounds(*node);
        const SDL_Rect screen = area;
        // A node partly off the screen is saved as far as it is visible; one with nothing on the
        // screen gives an error and no file.
        if (!SDL_IntersectRect(&wanted, &screen, &area)) {
            Log::Error("Screenshot of {} not written: it is off the screen", node->Path());
            return false;
        }
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32);
    bool written =
        shot &&
        SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
        IMG_SavePNG(shot, path.c_str()) == 0;
    if (!written) Log::Error("Screenshot not written: {} {}", path, SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    if (DrawsInMemory()) {
        // What the next frame compares with is no longer what the surface shows.
        drawnValid = false;
        PresentMemory({0, 0, surface->w, surface->h});
    } else if (window) {
        // The frame was drawn to be read back, and is now shown in the window as well. An
        // off-screen renderer has nothing to present.
        SDL_RenderPresent(renderer);
    }
    return written;
}

}  // namespace Platform

namespace Platform {

namespace {

// FNV-1a over the bytes of what is fed in: the look of a drawn item.
class LookHash {
  public:
    // Feeds in the raw bytes of a simple value; a pointer counts by its address, not by what it
    // points to. The overloads below take larger types field by field.
    template <typename T>
    LookHash& Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        return *this;
    }
    LookHash& Add(const std::string& text) {
        // The length goes in first, so that "ab" followed by "c" does not give the same bytes as
        // "a" followed by "bc".
        Add(text.size());
        for (const char c : text) Add(c);
        return *this;
    }
    LookHash& Add(const Color& c) { return Add(c.r).Add(c.g).Add(c.b).Add(c.a); }
    LookHash& Add(const Affine& w) { return Add(w.a).Add(w.b).Add(w.c).Add(w.d).Add(w.tx).Add(w.ty); }
    LookHash& Add(const SDL_Rect& r) { return Add(r.x).Add(r.y).Add(r.w).Add(r.h); }
    std::uint64_t Value() const { return hash; }

  private:
    std::uint64_t hash = 14695981039346656037ull;
};

// An empty rectangle adds nothing, so a union can be built up from {} without drawing in the
// origin.
SDL_Rect United(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    SDL_Rect both{};
    SDL_UnionRect(&a, &b, &both);
    return both;
}

}  // namespace

bool SdlRenderer::FitMemorySurface() {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    // A window without a size still counts as 1 × 1, the same lower bound as in MakeMemorySurface,
    // so the comparison below can match.
    w = std::max(1, w), h = std::max(1, h);
    if (surface && surface->w == w && surface->h == h) return true;
    return MakeMemorySurface(w, h);
}

void SdlRenderer::RenderInMemory(Canvas& canvas) {
    // Emptied first, so that frames which draw nothing, or fail, report no redrawn area.
    lastRedrawn = {};
    if (!FitMemorySurface()) return;
    const int w = surface->w, h = surface->h;
    if (canvas.ScreenSize() != Vec2{static_cast<float>(w), static_cast<float>(h)}) canvas.SetScreenSize(w, h);
    canvas.Layout();
    // CollectDrawn already turns boxes into pixels, so scale and height are set here and not left
    // to Draw.
    scale = canvas.ScaleFactor();
    height = static_cast<float>(h);
    drawnNow.clear();
    CollectDrawn(canvas.Root(), 1.0f, nullptr, drawnNow);
    const SDL_Rect all{0, 0, w, h};
    SDL_Rect area = all;
    // Comparing makes sense only if the surface still holds the last frame, drawn at the same size
    // and on the same background. Otherwise the whole surface is drawn.
    const bool comparable = partialRedraw && drawnValid && drawnBackground == background &&
                            drawnScreen == Vec2{static_cast<float>(w), static_cast<float>(h)};
    // ChangedArea may have filled in part of the area before giving up, so it is set back to the
    // whole surface here.
    if (!comparable || !ChangedArea(drawnBefore, drawnNow, area)) {
        area = all;
    } else if (!SDL_IntersectRect(&area, &all, &area)) {
        area = {};  // nothing on screen changed
    }
    if (area.w > 0 && area.h > 0) {
        const bool whole = SDL_RectEquals(&area, &all);
        if (!whole) {
            partBounds.clear();
            // OutsidePart looks items up here while Draw runs. A whole drawing does without the
            // map, since everything is drawn anyway.
            for (const Drawn& item : drawnNow) partBounds.emplace(item.key, item.bounds);
            part = area;
            drawingPart = true;
        }
        Draw(canvas, whole ? nullptr : &area);
        drawingPart = false;
        // Runs what is still queued, so the surface is complete before it is copied to the window.
        SDL_RenderFlush(renderer);
        lastRedrawn = area;
    }
    // What shows stretched text compares unequal with the same label drawn next frame, so it is
    // drawn again exactly then.
    for (const Label* stretched : stretchedLabels)
        for (Drawn& item : drawnNow)
            if (item.key == stretched) item.look ^= 1;
    // After an exposure the window may have lost its contents while the surface still has them.
    // Copying the whole surface is enough, without drawing anything again.
    if (exposed) area = all;
    exposed = false;
    if (area.w > 0 && area.h > 0) PresentMemory(area);
    // This frame's list becomes the one to compare with. The old list is emptied at the start of
    // the next frame, and swapping keeps the storage of both.
    drawnBefore.swap(drawnNow);
    drawnValid = true;
    drawnScreen = {static_cast<float>(w), static_cast<float>(h)};
    drawnBackground = background;
}

// Lists the items in drawing order, each with its component as key, its pixel bounds and a hash of
// its look. A new property that changes how something is drawn has to go into the hash, or a
// change to it would leave old pixels on the screen.
void SdlRenderer::CollectDrawn(const Node& node, float alpha, const SDL_Rect* clip, std::vector<Drawn>& out) {
    // The same walk as DrawNode: what it skips, this skips; opacity and clips as it builds them.
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    const Outline* outline = nullptr;
    bool clips = false;
    for (const auto& c : node.Components()) {
        if (!c->Enabled()) continue;
        if (auto* group = dynamic_cast<const OpacityGroup*>(c.get())) alpha *= group->alpha;
        if (auto* o = dynamic_cast<const Outline*>(c.get())) outline = o;
        clips = clips || c->ClipsChildren();
    }
    if (alpha <= 0.001f) return;
    const SDL_Rect all{0, 0, surface->w, surface->h};
    // Pixel bounds of a local box under the node's transform, two pixels to spare for soft edges.
    const auto bounds = [&](const Node& at, float x0, float y0, float x1, float y1) {
        const Affine& world = at.World();
        float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
        for (const Vec2 corner : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x0, y1}, Vec2{x1, y1}}) {
            const SDL_FPoint p = ToPixels(world, corner);
            lx = std::min(lx, p.x), ly = std::min(ly, p.y), hx = std::max(hx, p.x), hy = std::max(hy, p.y);
        }
        // Held to a million pixels either way, because converting a float too large for an int is
        // undefined.
        lx = std::clamp(lx, -1e6f, 1e6f), ly = std::clamp(ly, -1e6f, 1e6f);
        hx = std::clamp(hx, -1e6f, 1e6f), hy = std::clamp(hy, -1e6f, 1e6f);
        // An edge from 10.4 to 50.2 gives a rectangle from 8 to 53: rounded outwards, then two
        // pixels more on each side.
        SDL_Rect r{static_cast<int>(std::floor(lx)) - 2, static_cast<int>(std::floor(ly)) - 2, 0, 0};
        r.w = static_cast<int>(std::ceil(hx)) + 2 - r.x;
        r.h = static_cast<int>(std::ceil(hy)) + 2 - r.y;
        SDL_Rect seen{};
        if (!SDL_IntersectRect(&r, clip ? clip : &all, &seen)) seen = {};
        return seen;
    };
    // What images and labels have in common: place, size, opacity, scale, clip and outline. The
    // clip counts because moving it shows or hides parts of an item that is otherwise the same; no
    // clip is fed in as -1 throughout.
    const auto common = [&](LookHash& look) {
        look.Add(node.World()).Add(node.RectSize().x).Add(node.RectSize().y).Add(alpha).Add(scale);
        look.Add(clip ? *clip : SDL_Rect{-1, -1, -1, -1});
        look.Add(outline != nullptr);
        if (outline) look.Add(outline->color).Add(outline->distance.x).Add(outline->distance.y);
    };
    const Vec2 size = node.RectSize();
    // The outline's copies go to both sides whatever the sign of the distance, so its absolute
    // value widens the box on each side.
    const Vec2 shift =
        outline ? Vec2{std::fabs(outline->distance.x), std::fabs(outline->distance.y)} : Vec2{};
    for (const auto& c : node.Components()) {
        if (!c->Enabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
            LookHash look;
            common(look);
            look.Add(image->color).Add(image->tint).Add(image->cornerRadius).Add(image->fillMethod);
            look.Add(image->fillOrigin).Add(image->fillAmount).Add(image->preserveAspect);
            // A picture enters by address and size, and its pixels are not read. A named one
            // enters by its name.
            look.Add(image->picture.get()).Add(image->pictureName);
            if (image->picture) look.Add(image->picture->width).Add(image->picture->height);
            if (const Gradient* gradient = node.GetComponent<Gradient>()) {
                look.Add(gradient->direction);
                for (const ColorKey& key : gradient->gradient.colorKeys) look.Add(key.color).Add(key.time);
                // Marks where the colour keys end, so that the two lists of keys do not run into
                // one another.
                look.Add(-1.0f);
                for (const AlphaKey& key : gradient->gradient.alphaKeys) look.Add(key.alpha).Add(key.time);
            }
            out.push_back(
                {image, bounds(node, -shift.x, -shift.y, size.x + shift.x, size.y + shift.y), look.Value()});
        } else if (auto* label = dynamic_cast<const Label*>(c.get())) {
            LookHash look;
            common(look);
            look.Add(label->text).Add(label->color).Add(label->tint).Add(label->fontSize);
            look.Add(label->minFontSize)
                .Add(label->bold)
                .Add(label->horizontalAlign)
                .Add(label->verticalAlign);
            look.Add(label->wrap).Add(label->shrinkToFit).Add(label->richText);
            // Text may stand out of its box when it does not fit, and glyphs over their line.
            float wide = size.x, tall = size.y, margin = label->fontSize / 4;
            if (!label->text.empty() && size.x > 0) {
                const TextBlock& block = label->Arrange(size.x, size.y, *metrics);
                // The box grows to the widest line and, below, to the full height of the lines, as
                // text that does not fit is drawn beyond its box.
                for (const TextLine& line : block.lines) wide = std::max(wide, line.width);
                tall = std::max(tall, block.lineHeight * static_cast<float>(block.lines.size()));
                margin = std::max(margin, block.fontSize / 4);
            }
            // Covers an overflow for each alignment: a line of 140 in a box of 100 gives -40 to
            // 140 before the margins, which holds it left-aligned (0 to 140), centred (-20 to 120)
            // and right-aligned (-40 to 100).
            out.push_back({label,
                           bounds(node, size.x - wide - shift.x - margin, size.y - tall - shift.y - margin,
                                  wide + shift.x + margin, tall + shift.y + margin),
                           look.Value()});
        }
    }
    SDL_Rect own{};
    const SDL_Rect* childClip = clip;
    if (clips) {
        own = PixelBounds(node);
        if (clip) SDL_IntersectRect(&own, clip, &own);
        childClip = &own;
    }
    for (const auto& child : node.Children()) CollectDrawn(*child, alpha, childClip, out);
    // The caret is an item of its own, listed after the children as it is drawn. When it blinks,
    // the item appears or goes, and its bounds alone are redrawn.
    if (auto* input = node.GetComponent<TextInput>(); input && input->CaretVisible()) {
        if (const Label* label = input->textLabel.Get()) {
            const Node& at = label->GetNode();
            LookHash look;
            look.Add(at.World()).Add(at.RectSize().x).Add(at.RectSize().y).Add(alpha).Add(scale);
            look.Add(clip ? *clip : SDL_Rect{-1, -1, -1, -1});
            look.Add(input->Text()).Add(input->DisplayText()).Add(input->Caret()).Add(label->color);
            look.Add(label->fontSize).Add(label->bold).Add(label->horizontalAlign);
            const Vec2 box = at.RectSize();
            // A whole font size to spare on each side, since the caret has a width beyond its
            // position and its line may be taller than the box.
            const float margin = label->fontSize;
            out.push_back(
                {input, bounds(at, -margin, -margin, box.x + margin, box.y + margin), look.Value()});
        }
    }
}

int SdlRenderer::WatchExposure(void* self, SDL_Event* event) {
    auto* r = static_cast<SdlRenderer*>(self);
    // Several windows may exist, so the window id is compared. The copy itself is left to
    // RenderInMemory; here the wish is only noted.
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED &&
        event->window.windowID == SDL_GetWindowID(r->window))
        r->exposed = true;
    // SDL ignores what an event watch returns, so the event goes on to the queue as usual.
    return 1;
}

// True when a component can be left out of a partial redraw. Components that are not in the list
// count as inside, so that in doubt they are drawn.
bool SdlRenderer::OutsidePart(const void* component) const {
    if (!drawingPart) return false;
    const auto found = partBounds.find(component);
    return found != partBounds.end() && !SDL_HasIntersection(&found->second, &part);
}

// Gathers the rectangle around everything that differs between two lists of items. False means
// that the difference cannot be held in a rectangle this way, and the caller redraws the whole
// surface.
bool SdlRenderer::ChangedArea(const std::vector<Drawn>& before, const std::vector<Drawn>& after,
                              SDL_Rect& area) {
    area = {};
    std::unordered_map<const void*, std::size_t> earlier;
    earlier.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) earlier.emplace(before[i].key, i);
    std::vector<bool> kept(before.size(), false);
    std::size_t lastRank = 0;
    bool any = false;
    for (const Drawn& item : after) {
        const auto found = earlier.find(item.key);
        if (found == earlier.end()) {
            area = United(area, item.bounds);
            continue;
        }
        // Items that stay must keep their order, or what overlaps is stacked anew: drawn whole.
        if (any && found->second < lastRank) return false;
        any = true;
        // Ranks have to rise along the new list. With A, B, C before and A, C, B now they go 0, 2,
        // 1, and the step back to 1 ends the comparison; items added or removed in between do no
        // harm.
        lastRank = found->second;
        kept[found->second] = true;
        const Drawn& old = before[found->second];
        // Both places count for an item that moved: the old one to uncover what lay beneath it,
        // the new one to show it.
        if (old.look != item.look || !SDL_RectEquals(&old.bounds, &item.bounds))
            area = United(United(area, old.bounds), item.bounds);
    }
    // Items that are gone leave pixels behind, so their old bounds are redrawn too.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!kept[i]) area = United(area, before[i].bounds);
    return true;
}

}  // namespace Platform
