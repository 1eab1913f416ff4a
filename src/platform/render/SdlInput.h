// SdlInput: turns SDL's mouse, touch, wheel, key and text events into the canvas's pointer and text
// input. Window coordinates are scaled to output pixels (high-DPI screens).
#pragma once

#include <SDL.h>

namespace Platform {

class Canvas;
class FrameLoop;

class SdlInput {
  public:
    // Handles every waiting event; false once the window was asked to close.
    static bool Poll(Canvas& canvas, SDL_Window* window);
    // One event; false for a quit request.
    static bool Handle(const SDL_Event& event, Canvas& canvas, SDL_Window* window);

    // The frame loop's idle sleep on the window's events, woken by other threads through the
    // main-thread queue. False (and nothing installed) when the video driver cannot wait for events
    // without polling (the off-screen and dummy drivers), where the queue's own sleep serves.
    static bool InstallIdleWait(FrameLoop& loop);
};

}  // namespace Platform
