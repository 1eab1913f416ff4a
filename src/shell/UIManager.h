// UIManager: the window manager, one per UI scene. It finds windows by id and opens or closes them,
// fading them if asked and closing other windows at the same time according to a disable mode.
//
// It sits as a behaviour on the main window's node ({"type": "UIManager", "mainWindow": "."}). The
// window tree is built once the scene has been assembled: at the first call that needs it, or on the
// first frame, whichever comes first; every window then starts closed. Main thread only.
#pragma once

#include "shell/DisableMode.h"
#include "shell/Window.h"

#include "platform/ui/Behaviour.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <string_view>
#include <vector>

namespace Quarvel::UI {

class UIManager : public Platform::Component<UIManager> {
  public:
    UIManager() = default;
    UIManager(const UIManager& other) : Component(other), mainWindow(other.mainWindow) {}
    ~UIManager() override;

    // The manager of the live UI scene. Without one, a manager with no windows: every lookup finds
    // nothing and every toggle logs that its window does not exist.
    static UIManager& Instance();

    // The window with that id, or nothing.
    Window* GetWindow(std::string_view id);
    template <typename T>
    T* GetWindow(std::string_view id) {
        return dynamic_cast<T*>(GetWindow(id));
    }

    // Opens (state true) or closes the window. fade changes the opacity over fadeTime seconds of real
    // time; without it the opacity changes at once and fadeTime only reaches the window's own
    // animation. onDone runs when the window's entry or exit has finished.
    void ToggleWindow(std::string_view windowId, bool state, DisableMode mode = DisableMode::None,
                      bool fade = true, float fadeTime = 0.25f, std::function<void()> onDone = nullptr);
    void ToggleWindow(Window* window, bool state, DisableMode mode = DisableMode::None, bool fade = true,
                      float fadeTime = 0.25f, std::function<void()> onDone = nullptr);
    // Closes every open top-level window.
    void CloseWindows(bool fade, float fadeTime);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    std::vector<Platform::WeakRef<Window>> windows;  // every window, the main window first
    Platform::WeakRef<Window> mainWindow;

  private:
    // Builds the tree the first time it is needed.
    void EnsureStarted();
    void Begin();
    Window* SearchTree(Window& under, std::string_view id);
    void Disable(Window& window, bool fade, float fadeTime);
    static bool StillClosing(Window& window);
    bool started = false;
};

}  // namespace Quarvel::UI
