// A full redraw of a shipped screen at a phone's 1080 × 2340 through the off-screen software renderer
// (the one screenshots use), once its text is cached as on every frame after the first. The baseline
// in the same run is SDL's software renderer clearing and presenting a surface of the same size: the
// least any full frame costs there.
#include "BenchReport.h"
#include "ShippedScreen.h"

#include "platform/core/Log.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/FontMetrics.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

constexpr int width = 1080, height = 2340;
constexpr int frames = 40;
constexpr double frameBudgetMs = 1000.0 / 60.0;

double BareClearMs() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return 0;
    const double seconds = Bench::BestOf(5, [&] {
        for (int i = 0; i < frames; ++i) {
            SDL_SetRenderDrawColor(renderer, 20, 18, 58, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
    });
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return seconds / frames * 1e3;
}

}  // namespace

int main() {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    const double bare = BareClearMs();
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
    return 0;
}
