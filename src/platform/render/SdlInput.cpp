// SdlInput: event translation.
#include "platform/render/SdlInput.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/render/FrameLoop.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Platform {

namespace {

// Turns SDL events into calls on the canvas's EventSystem. Poll empties SDL's queue and passes
// each event to Handle, which converts positions to canvas coordinates and calls the matching
// pointer, scroll, text or key method; a size change or exposure marks the tree changed instead.
// Mouse positions come in window units and go through WindowToCanvas, while finger positions come
// as fractions of the window and are multiplied by the screen size. InstallIdleWait is separate:
// it lets the frame loop sleep on SDL's queue, with a registered event that the main-thread queue
// pushes to end the sleep.
Vec2 WindowToCanvas(Canvas& canvas, SDL_Window* window, float x, float y) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    const Vec2 screen = canvas.ScreenSize();
    // A window 800 units wide over a 1600-pixel screen gives 2, so x = 100 becomes pixel 200. A
    // missing window or a zero size leaves the factor at 1, which avoids a division by zero.
    const float sx = w > 0 ? screen.x / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? screen.y / static_cast<float>(h) : 1.0f;
    return canvas.ScreenToCanvas({x * sx, y * sy});
}

// Keys outside this list give None, which Handle drops; typed characters reach the canvas through
// SDL_TEXTINPUT instead.
Key KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        default:
            return Key::None;
    }
}

// Fingers get pointer ids from 1 up; the mouse is 0.
int FingerId(SDL_FingerID finger) {
    // The remainder keeps the 64-bit id within an int: finger 2005 becomes pointer 6.
    return 1 + static_cast<int>(finger % 1000);
}

}  // namespace

bool SdlInput::Handle(const SDL_Event& event, Canvas& canvas, SDL_Window* window) {
    EventSystem& events = canvas.Events();
    const Vec2 screen = canvas.ScreenSize();
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as mouse events; those are handled as fingers below.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                events.PointerDown(0, WindowToCanvas(canvas, window, static_cast<float>(event.button.x),
                                                     static_cast<float>(event.button.y)));
            } else {
                events.PointerUp(0, WindowToCanvas(canvas, window, static_cast<float>(event.button.x),
                                                   static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            events.PointerMove(0, WindowToCanvas(canvas, window, static_cast<float>(event.motion.x),
                                                 static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEWHEEL: {
            // The scroll goes to whatever is under the pointer, so the position is taken from
            // SDL's mouse state, in window units like the button events.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            events.Scroll(WindowToCanvas(canvas, window, static_cast<float>(x), static_cast<float>(y)),
                          {event.wheel.preciseX, event.wheel.preciseY});
            break;
        }
        case SDL_FINGERDOWN:
            events.PointerDown(
                FingerId(event.tfinger.fingerId),
                canvas.ScreenToCanvas({event.tfinger.x * screen.x, event.tfinger.y * screen.y}));
            break;
        case SDL_FINGERMOTION:
            events.PointerMove(
                FingerId(event.tfinger.fingerId),
                canvas.ScreenToCanvas({event.tfinger.x * screen.x, event.tfinger.y * screen.y}));
            break;
        case SDL_FINGERUP:
            events.PointerUp(FingerId(event.tfinger.fingerId),
                             canvas.ScreenToCanvas({event.tfinger.x * screen.x, event.tfinger.y * screen.y}));
            break;
        case SDL_TEXTINPUT:
            events.TextInput(event.text.text);
            break;
        case SDL_KEYDOWN:
            if (const Key key = KeyOf(event.key.keysym.sym); key != Key::None) events.KeyPress(key);
            break;
        case SDL_WINDOWEVENT:
            // A size or exposure change redraws on the next frame.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                Node::MarkChanged();
            }
            break;
        default:
            break;
    }
    return true;
}

bool SdlInput::InstallIdleWait(FrameLoop& loop) {
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only these wait on the display connection; elsewhere SDL's wait polls every millisecond.
    const std::string name = driver ? driver : "";
    if (name != "x11" && name != "wayland") return false;
    // Registered once and kept for later calls, as SDL has a limited stock of event numbers. Being
    // static, it can be read by the hook without a capture.
    static const Uint32 wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent == static_cast<Uint32>(-1)) {
        Log::Warning("No SDL event left for waking the idle loop; it sleeps without input");
        return false;
    }
    // Pushing an event ends SDL_WaitEventTimeout in the sleeping loop. SDL allows this from other
    // threads, and Handle lets the event fall through to its default case.
    MainThreadQueue::Instance().SetWakeHook([] {
        SDL_Event wake{};
        wake.type = wakeEvent;
        SDL_PushEvent(&wake);
    });
    loop.waitForInput = [](double seconds) {
        // Whole milliseconds, rounded up: waking a hair early would only spin one more frame.
        const double ms = std::ceil(seconds * 1000);
        // The null argument leaves the event in the queue for Poll to handle. A wait of 0.0162 s
        // becomes 17 ms, and the cap of one hour keeps a very long wait within the int.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(ms, 3600.0 * 1000)));
    };
    return true;
}

bool SdlInput::Poll(Canvas& canvas, SDL_Window* window) {
    SDL_Event event;
    // Handle stands first in the loop's condition, so events after a quit are still delivered, and
    // one quit keeps the result false.
    bool running = true;
    while (SDL_PollEvent(&event)) running = Handle(event, canvas, window) && running;
    return running;
}

}  // namespace Platform
