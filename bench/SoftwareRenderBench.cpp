// A full redraw of a shipped screen at a phone's 1080 × 2340 through the off-screen software renderer
// (the one screenshots use), once its text is cached as on every frame after the first. The baseline
// in the same run is SDL's software renderer clearing and presenting a surface of the same size: the
// least any full frame costs there. Beside it, the Start screen's panel alone against SDL's own blended
// rectangle of the same size shows what one of our rounded shapes costs against SDL's plainest fill.
// With `--screenshots FOLDER` it writes each screen as FOLDER/<window>.png first, to compare the
// pictures before and after a change to the renderer.
#include "BenchReport.h"
#include "ShippedScreen.h"

#include "platform/core/Log.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int width = 1080, height = 2340;
constexpr int frames = 40;
constexpr double frameBudgetMs = 1000.0 / 60.0;

// The Start screen's panel: 984 × 720 at this width, translucent, corners of 24.
constexpr float panelWidth = 984, panelHeight = 720;
const char* const panelColor = "#22205AEB";

// SDL's software renderer on its own: a clear and present, optionally with one blended rectangle
// of the panel's size.
double BareMs(bool withPanel) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return 0;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SDL_FRect panel{(width - panelWidth) / 2, (height - panelHeight) / 2, panelWidth, panelHeight};
    const double seconds = Bench::BestOf(5, [&] {
        for (int i = 0; i < frames; ++i) {
            SDL_SetRenderDrawColor(renderer, 20, 18, 58, 255);
            SDL_RenderClear(renderer);
            if (withPanel) {
                SDL_SetRenderDrawColor(renderer, 0x22, 0x20, 0x5A, 0xEB);
                SDL_RenderFillRectF(renderer, &panel);
            }
            SDL_RenderPresent(renderer);
        }
    });
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return seconds / frames * 1e3;
}

double MsPerRender(Platform::SdlRenderer& renderer, Platform::Canvas& canvas) {
    return Bench::BestOf(5,
                         [&] {
                             for (int i = 0; i < frames; ++i) renderer.Render(canvas);
                         }) /
           frames * 1e3;
}

// The panel alone through our renderer: what one large rounded shape costs against SDL's own fill.
double RoundedPanelMs() {
    auto renderer = Platform::SdlRenderer::CreateOffscreen(width, height);
    if (!renderer) return 0;
    Platform::Canvas canvas;
    canvas.SetReferenceResolution({1080, 1920}, 0);
    Platform::Node& panel = canvas.Root().CreateChild("Panel");
    panel.SetBox({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {panelWidth, panelHeight});
    auto& image = panel.AddComponent<Platform::Image>();
    image.color = *Platform::Color::FromHex(panelColor);
    image.cornerRadius = 24;
    renderer->Render(canvas);
    return MsPerRender(*renderer, canvas);
}

// A friends page of avatars: 24 round 256 × 256 pictures shown at 160 reference pixels, a third of
// them faded. With `picture` off the same circles are flat: what sampling the pictures adds. With
// `triangles` the pictures go through the rasteriser's textured triangles instead.
double AvatarsMs(bool picture, bool triangles) {
    auto renderer = Platform::SdlRenderer::CreateOffscreen(width, height);
    if (!renderer) return 0;
    renderer->spanFills = !triangles;
    Platform::Canvas canvas;
    canvas.SetReferenceResolution({1080, 1920}, 0);
    auto avatar = std::make_shared<Platform::Picture>();
    avatar->width = avatar->height = 256;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            avatar->rgba.insert(avatar->rgba.end(),
                                {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(x ^ y), 255});
    for (int i = 0; i < 24; ++i) {
        Platform::Node& node = canvas.Root().CreateChild("Avatar" + std::to_string(i));
        node.SetBox({0, 0}, {0, 0},
                    {100.3f + static_cast<float>(i % 4) * 240, 100.6f + static_cast<float>(i / 4) * 290},
                    {160, 160});
        auto& image = node.AddComponent<Platform::Image>();
        image.cornerRadius = -1;
        image.color = *Platform::Color::FromHex(i % 3 == 0 ? "#FFFFFFB0" : "#FFFFFF");
        if (picture) image.SetPicture(avatar);
    }
    renderer->Render(canvas);
    return MsPerRender(*renderer, canvas);
}

}  // namespace

int main(int argc, char** argv) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    const std::string shots = argc == 3 && std::string(argv[1]) == "--screenshots" ? argv[2] : "";
    const double bare = BareMs(false);
    if (bare <= 0) {
        std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    for (const std::string window : {"Start", "MainMenu"}) {
        auto renderer = Platform::SdlRenderer::CreateOffscreen(width, height);
        if (!renderer) return 1;
        Platform::FontMetrics::Install(renderer->Metrics());
        Platform::Canvas canvas;
        if (!Bench::LoadShippedScreen(canvas, window, width, height)) return 1;
        if (!shots.empty() && !renderer->Screenshot(canvas, nullptr, shots + "/" + window + ".png")) return 1;
        const double first = Bench::BestOf(1, [&] { renderer->Render(canvas); });
        const double each = Bench::BestOf(5,
                                          [&] {
                                              for (int i = 0; i < frames; ++i) renderer->Render(canvas);
                                          }) /
                            frames * 1e3;
        const std::string name = "software_render." + window;
        Bench::Report(name + "_first_frame", first * 1e3, "ms", "none; text is rasterised once");
        Bench::Report(name, each, "ms", "<= 8");
        Bench::Report(name + "_share_of_60fps_frame", each / frameBudgetMs, "x 16.7 ms", "<= 0.48");
        Bench::Report(name + "_ratio", each / bare, "x bare clear", "none; see ms");
    }
    Bench::Report("software_render.bare_clear", bare, "ms", "baseline");
    // Both with the clear: the screen's background is part of every frame.
    const double panel = RoundedPanelMs(), barePanel = BareMs(true);
    Bench::Report("software_render.rounded_panel", panel, "ms", "none; see ratio");
    Bench::Report("software_render.bare_fill_rect_panel", barePanel, "ms", "baseline");
    Bench::Report("software_render.rounded_panel_ratio", panel / barePanel, "x bare fill rect", "<= 1.5");
    const double avatars = AvatarsMs(true, false), flat = AvatarsMs(false, false),
                 triangles = AvatarsMs(true, true);
    Bench::Report("software_render.avatars", avatars, "ms", "none; see ratio");
    Bench::Report("software_render.flat_circles", flat, "ms", "baseline");
    Bench::Report("software_render.avatars_ratio", avatars / flat, "x flat circles", "none; see ms");
    Bench::Report("software_render.avatars_on_triangles", triangles, "ms", "none; the rasteriser's path");
    Bench::Report("software_render.avatars_on_triangles_ratio", triangles / flat, "x flat circles",
                  "none; see ms");
    return 0;
}
