// The baseline for the client-cost benchmark: the least an SDL2 program does to show a picture, in
// the same two ways the client can run. "--headless" draws one frame on the software renderer in
// memory, as the client's headless runs do; otherwise it opens a window the client's size with an
// accelerated renderer and vsync and presents one frame ("--surface": fills the window's own surface
// instead, no GL, as the client's software window does). It prints "ready" once the frame is drawn;
// with "--stay" it then waits for window events until it is closed or gets SIGTERM.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile std::sig_atomic_t stop = 0;

}  // namespace

int main(int argc, char** argv) {
    bool headless = false, stay = false, windowSurface = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
        if (std::strcmp(argv[i], "--stay") == 0) stay = true;
        if (std::strcmp(argv[i], "--surface") == 0) windowSurface = true;
    }
    std::signal(SIGTERM, [](int) { stop = 1; });
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "no video: %s\n", SDL_GetError());
            return 1;
        }
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 415, 900,
                                  SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        if (window && windowSurface) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            SDL_Surface* shown = SDL_GetWindowSurface(window);
            if (!shown) {
                std::fprintf(stderr, "no window surface: %s\n", SDL_GetError());
                return 1;
            }
            SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0x14, 0x12, 0x3A));
            SDL_UpdateWindowSurface(window);
            std::printf("ready\n");
            std::fflush(stdout);
            while (stay && !stop) {
                SDL_Event event;
                if (SDL_WaitEventTimeout(&event, 250) && event.type == SDL_QUIT) break;
            }
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 0;
        }
        if (window)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) {
        std::fprintf(stderr, "no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0x14, 0x12, 0x3A, 0xFF);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("ready\n");
    std::fflush(stdout);
    while (stay && !stop) {
        SDL_Event event;
        if (window ? SDL_WaitEventTimeout(&event, 250) : (SDL_Delay(250), 0)) {
            if (event.type == SDL_QUIT) break;
        }
    }
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
