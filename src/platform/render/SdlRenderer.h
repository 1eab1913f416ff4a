// SdlRenderer: draws the UI tree with SDL2: in a window on the hardware renderer with vsync, or with
// the software renderer on a surface in memory: off-screen (--screenshot, tests; no display needed),
// or copied into a window's own surface where the only GL would itself be software. A window drawn
// in memory redraws and presents only the parts of the picture that changed.
//
// Shapes are triangle meshes (rounded rectangles and circles with a soft one-pixel edge, fills,
// gradients as vertex colours, pictures as textured meshes), so rotation and scale come for free.
// Text is rendered white by SDL_ttf and tinted when drawn; textures are cached by text, size and
// weight. Pictures upload lazily, once. Off-screen, flat shapes and text skip the rasteriser and are
// blended straight into the surface (SpanFill), to the same pixels; so are upright pictures in soft
// outlines, sampled bilinearly over their box.
#pragma once

#include "platform/render/Renderer.h"
#include "platform/render/SdlFontMetrics.h"
#include "platform/render/SpanFill.h"
#include "platform/tween/Color.h"
#include "platform/ui/Affine.h"
#include "platform/ui/Picture.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform {

class Image;
class Label;
class Node;
class TextInput;

// How a window is drawn: through SDL's accelerated renderer, or in memory by the software path and
// copied into the window's surface (no GL context at all). Auto takes software where a GPU renderer
// would only be a software rasteriser behind GL.
enum class WindowDrawing { Auto, Gpu, Software };
// "auto", "gpu" or "software"; none for anything else.
std::optional<WindowDrawing> ParseWindowDrawing(const std::string& name);
// What a window gets, with the reason for the log. Decided before any GL context is made, from the
// video driver's name, whether software GL is forced (LIBGL_ALWAYS_SOFTWARE) and whether a GPU render
// node can be opened.
struct WindowDrawingChoice {
    WindowDrawing drawing = WindowDrawing::Gpu;  // never Auto
    std::string reason;
};
WindowDrawingChoice ChooseWindowDrawing(WindowDrawing asked, const std::string& videoDriver,
                                        bool softwareGlForced, bool renderNode);

class SdlRenderer : public Renderer {
  public:
    // A window of that size in screen pixels, hardware accelerated, presenting with vsync.
    static std::unique_ptr<SdlRenderer> CreateWindowed(const std::string& title, int width, int height,
                                                       bool vsync);
    // The same, drawn as `drawing` says (Auto: as ChooseWindowDrawing decides for this machine). A
    // window whose surface cannot be had is drawn on the GPU renderer instead.
    static std::unique_ptr<SdlRenderer> CreateWindowed(const std::string& title, int width, int height,
                                                       bool vsync, WindowDrawing drawing);
    // A software renderer drawing into memory.
    static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height);
    ~SdlRenderer() override;

    void Render(Canvas& canvas) override;
    bool Screenshot(Canvas& canvas, const Node* node, const std::string& path) override;
    int Width() const override;
    int Height() const override;
    bool WantsFrame() const override { return !stretchedLabels.empty(); }

    SDL_Window* Window() const { return window; }
    // A window drawn in memory and copied into its surface.
    bool DrawsInMemory() const { return window && surface; }
    // How frames reach the screen, for logs and benchmarks: SDL's renderer name, and its vsync.
    std::string Describe() const;
    // A window drawn in memory redraws only what changed since the last frame (off: every frame
    // is drawn whole). The picture is the same.
    bool partialRedraw = true;
    // The part of the window the last Render() drew and presented, in pixels (all of it when it
    // drew the whole picture; empty when nothing changed).
    SDL_Rect LastRedrawn() const { return lastRedrawn; }
    const std::shared_ptr<SdlFontMetrics>& Metrics() const { return metrics; }
    Color background = *Color::FromHex("#14123A");
    std::size_t textCacheLimit = 512;
    // Text not drawn for this long gives its texture back after the next frame, so a clock that
    // ticks every second does not pile up a texture for each second it showed. Font sizes are closed
    // after their own keep time (Metrics()->fontKeepSeconds), swept after each frame too.
    double textKeepSeconds = 10;
    std::size_t CachedTexts() const { return texts.size(); }
    // Off-screen, flat shapes and text are blended straight into the surface (SpanFill) rather than
    // through the rasteriser's triangles, to the same pixels; upright pictures in soft outlines too,
    // sampled bilinearly (cleaner edges than the rasteriser's).
    bool spanFills = true;
    // Off-screen, what an opaque rectangle over most of the surface paints over is not drawn, nor
    // cleared, before it, and an opaque shape's shadow is blended only where it shows; the picture is
    // the same.
    bool skipCovered = true;

  private:
    SdlRenderer() = default;
    static std::unique_ptr<SdlRenderer> CreateGpuWindow(SDL_Window* window, bool vsync);
    // The surface and software renderer a window drawn in memory draws into, at the window's pixel
    // size; made again (textures with it) when the window's size changes.
    bool MakeMemorySurface(int width, int height);
    void DropTextures();
    // Makes the surface again when the window's size changed.
    bool FitMemorySurface();
    // Draws what changed since the last frame (or all) and shows that part.
    void RenderInMemory(Canvas& canvas);
    // Copies that part of the surface into the window and shows it.
    void PresentMemory(const SDL_Rect& area);
    // `area`: only this part of the picture is cleared and drawn (none: all of it).
    void Draw(Canvas& canvas, const SDL_Rect* area = nullptr);
    // What the walk draws, item by item, to find the part of the picture that changed since the
    // last frame: each drawn component's pixel bounds (a little generous) and what decides its look.
    struct Drawn {
        const void* key = nullptr;  // the component
        SDL_Rect bounds{};
        std::uint64_t look = 0;
    };
    void CollectDrawn(const Node& node, float alpha, const SDL_Rect* clip, std::vector<Drawn>& out);
    // The rectangle that holds every change between the two lists; false when the picture must be
    // drawn whole (drawing order changed).
    static bool ChangedArea(const std::vector<Drawn>& before, const std::vector<Drawn>& after,
                            SDL_Rect& area);
    std::vector<Drawn> drawnBefore, drawnNow;
    // While a part is redrawn: each drawn component's bounds, so what lies wholly outside the part
    // is not drawn at all.
    std::unordered_map<const void*, SDL_Rect> partBounds;
    SDL_Rect part{};
    bool drawingPart = false;
    // The window lost what it showed (uncovered, mapped again): the next frame shows all of it.
    static int WatchExposure(void* self, SDL_Event* event);
    std::atomic<bool> exposed{false};
    bool OutsidePart(const void* component) const;
    bool drawnValid = false;  // drawnBefore is what the surface shows
    Vec2 drawnScreen{};
    Color drawnBackground{};
    SDL_Rect lastRedrawn{};
    void DrawNode(const Node& node, float alpha, const SDL_Rect* clip);
    // `hidden`: the outlines of an opaque shape drawn next in the same clip (a shadow's own shape);
    // what it paints at full strength is not blended now.
    void DrawImage(const Node& node, const Image& image, const Color& color, Vec2 shift,
                   const SoftOutlines* hidden = nullptr);
    // Off-screen: a shape with the copies of its outline under it (`edge` at each of `shifts`, then
    // the shape in `color`), blended together row by row when all of them are drawn in memory;
    // false, drawing nothing, otherwise. `hidden` is as for DrawImage, for the copies.
    bool DrawStack(const Node& node, const Image& image, const Color& edge, const Vec2* shifts, int copies,
                   const Color& color, const SoftOutlines* hidden);
    // Off-screen: the shape's outlines in pixels when it is drawn in memory (flat, no picture, no
    // gradient, not a pie); false when it goes through the rasteriser.
    bool MemoryOutlines(const Node& node, const Image& image, Vec2 shift, SoftOutlines& outlines);
    // The shape's two outlines in pixels, whatever draws it; false for a shape with no area.
    bool ShapeOutlines(const Node& node, const Image& image, Vec2 shift, SoftOutlines& outlines) const;
    // The image's picture as pixels in memory (none when it has no picture or it failed to load).
    PicturePixels PixelsOf(const Image& image);
    void DrawLabel(const Node& node, const Label& label, const Color* overrideColor, float alpha, Vec2 shift);
    void DrawCaret(const Node& node, const TextInput& input, float alpha);
    void Mesh(const std::vector<SDL_Vertex>& vertices, SDL_Texture* texture);
    SDL_FPoint ToPixels(const Affine& world, Vec2 local) const;
    // A node's world bounds in surface pixels, widened to whole pixels (what clips and screenshots use).
    SDL_Rect PixelBounds(const Node& node) const;
    // Off-screen: the rectangle drawing is clipped to, once what is queued has been drawn.
    SDL_Rect FlushForMemory();
    // Off-screen: opaque upright shapes, square or rounded, of some size (a window's backdrop, a list's
    // rows), each with a rectangle it paints at full strength. Whatever is drawn before one of them
    // inside its rectangle would be painted over, so it is drawn only around it, and the clear only
    // fills what none covers. Found by walking the tree as DrawNode does, before drawing.
    struct Cover {
        std::size_t order = 0;  // the shape's node in drawing order
        SDL_Rect solid{};       // pixels it paints at full strength
    };
    void FindCovers(const Node& node, float alpha, const SDL_Rect* clip);
    // The parts of `clip` still to draw into for the node being drawn: what lies outside every cover
    // drawn after it.
    void Uncovered(const SDL_Rect& clip, std::vector<SDL_Rect>& parts) const;
    std::vector<Cover> covers;
    std::size_t visited = 0;  // nodes reached by the current walk, in drawing order
    SDL_Texture* PictureTexture(const Image& image);
    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        SDL_Surface* pixels = nullptr;  // in memory: the text's pixels, blended straight in
    };
    // In memory only the pixels are made; TextureOf makes the texture of a cached text when it is
    // drawn through the rasteriser after all.
    Text TextTexture(const std::string& text, int pixelSize, bool bold);
    SDL_Texture* TextureOf(const std::string& text, int pixelSize, bool bold);
    bool HasText(const std::string& text, int pixelSize, bool bold) const;
    // Each label's text size in pixels the last two times it was drawn, and the labels this frame
    // drew stretched (see DrawLabel). Screenshots always render text exactly.
    struct LabelSize {
        int pixels = 0;
        int before = 0;
        std::uint64_t drawing = 0;  // when `pixels` was drawn
    };
    std::unordered_map<const Label*, LabelSize> labelSizes;
    std::uint64_t drawings = 0;  // calls of Draw
    std::vector<const Label*> stretchedLabels;
    bool exactText = false;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    std::shared_ptr<SdlFontMetrics> metrics = std::make_shared<SdlFontMetrics>();
    float scale = 1;               // pixels per reference pixel
    float height = 0;              // output height in pixels
    bool toldRefusedMesh = false;  // a refused shape is refused again every frame: said once

    using TextKey = std::string;
    std::list<TextKey> textOrder;  // most recent first
    struct TextEntry {
        Text text;
        std::list<TextKey>::iterator order;
        std::int64_t usedAt = 0;  // steady milliseconds
    };
    void ForgetUnusedTexts();
    void Forget(std::unordered_map<TextKey, TextEntry>::iterator entry);
    std::unordered_map<TextKey, TextEntry> texts;
    std::map<std::string, SDL_Texture*> namedPictures;
    std::map<std::string, SDL_Surface*> namedPixels;  // in memory: shipped pictures read texel by texel
    std::map<const Picture*, std::pair<std::weak_ptr<const Picture>, SDL_Texture*>> pictures;
};

}  // namespace Platform
