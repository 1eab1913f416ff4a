// SdlInput: turns SDL's mouse, touch, wheel, key and text events into the canvas's pointer and text
// input. Window coordinates are scaled to output pixels (high-DPI screens).
#pragma once

#include <SDL.h>

namespace Platform {

class Canvas;

class SdlInput {
  public:
    // Handles every waiting event; false once the window was asked to close.
    static bool Poll(Canvas& canvas, SDL_Window* window);
    // One event; false for a quit request.
    static bool Handle(const SDL_Event& event, Canvas& canvas, SDL_Window* window);
};

}  // namespace Platform
