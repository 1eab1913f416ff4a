// UIManager: the window tree, lookups by id and the disable-mode algorithm.
#include "shell/UIManager.h"

#include "platform/core/Log.h"
#include "platform/ui/Node.h"

#include <string>

namespace Quarvel::UI {

namespace {

// Keeps a window tree and opens and closes the windows in it. Awake makes a manager the current
// one, and the first lookup, toggle or frame builds its tree through EnsureStarted. A toggle by id
// goes through GetWindow to the toggle by pointer, which first closes the windows its mode
// selects, then shows or hides the target. Completion callbacks here hold weak references, as a
// window may be destroyed while it still animates. The pointer below is shared by Instance, Awake
// and the teardown paths.
UIManager*& Current() {
    static UIManager* current = nullptr;
    return current;
}

// Stands in when no manager is live; EnsureStarted returns early for it, so it never builds a
// tree.
UIManager& Empty() {
    static UIManager* empty = new UIManager();  // never torn down, like the other single instances
    return *empty;
}

}  // namespace

UIManager& UIManager::Instance() {
    return Current() ? *Current() : Empty();
}

UIManager::~UIManager() {
    // A manager destroyed after its replacement awoke must leave the newer one in place.
    if (Current() == this) Current() = nullptr;
}

void UIManager::Awake() {
    // A newer manager replaces an older one, which stops managing anything.
    if (UIManager* older = Current(); older && older != this) {
        older->SetEnabled(false);
        older->windows.clear();
    }
    Current() = this;
}

void UIManager::Start() {
    EnsureStarted();
}

void UIManager::OnDestroy() {
    if (Current() == this) Current() = nullptr;
}

void UIManager::EnsureStarted() {
    if (started || this == &Empty() || Current() != this) return;
    // Set before Begin, since a window's OnInitialized may call back into the manager and would
    // otherwise start the build again.
    started = true;
    Begin();
}

void UIManager::Begin() {
    Window* main = mainWindow.Get();
    if (!main) {
        Platform::Log::Warning("MainWindow is not set in UIManager. This will cause UI issues!");
        return;
    }
    main->Setup();
    main->UpdateChildren(true);
    // Resetting starts at the children, so the main window keeps its opacity and active state.
    for (const auto& child : main->children) {
        if (Window* window = child.Get()) window->Reset(true);
    }
    windows.clear();
    const std::function<void(Window&)> collect = [&](Window& window) {
        windows.emplace_back(&window);
        for (const auto& child : window.children) {
            if (Window* w = child.Get()) collect(*w);
        }
    };
    collect(*main);
}

Window* UIManager::GetWindow(std::string_view id) {
    EnsureStarted();
    for (const auto& entry : windows) {
        if (Window* window = entry.Get(); window && window->id == id) return window;
    }
    // Not in the list: the node tree may hold a window added since Begin.
    Window* main = mainWindow.Get();
    return main ? SearchTree(*main, id) : nullptr;
}

Window* UIManager::SearchTree(Window& under, std::string_view id) {
    for (const auto& node : under.GetNode().Children()) {
        if (node->IsDestroyed()) {
            Platform::Log::Warning("Failed to Iterate Window Children: A child was null! Skipping...");
            continue;
        }
        Window* child = node->GetComponent<Window>();
        if (!child) continue;
        if (!child->setup) {
            // A window added after the tree was built joins it where it was found.
            child->parent = &under;
            // Setup gives a window without an id its node's name, so it must precede the
            // comparison below.
            child->Setup();
            under.children.emplace_back(child);
            windows.emplace_back(child);
        }
        if (child->id == id) return child;
        if (Window* below = SearchTree(*child, id)) return below;
    }
    return nullptr;
}

void UIManager::ToggleWindow(std::string_view windowId, bool state, DisableMode mode, bool fade,
                             float fadeTime, std::function<void()> onDone) {
    Window* window = GetWindow(windowId);
    if (!window) {
        Platform::Log::Error("Failed to Toggle Window ID: {} because it doesn't exist!", windowId);
        return;
    }
    ToggleWindow(window, state, mode, fade, fadeTime, std::move(onDone));
}

// A close asked for again while the last one still fades (a second tap on its close button): its
// exit goes on as it is, and the fade takes the new caller along.
bool UIManager::StillClosing(Window& window) {
    return window.Closing() && window.Fading();
}

void UIManager::Disable(Window& window, bool fade, float fadeTime) {
    if (fade) {
        if (StillClosing(window)) return;  // the fade under way ends it
        // The exit animation runs beside the fade; the end of the fade is what deactivates the
        // window.
        window.ExitAnimation(fadeTime, nullptr);
        window.Fade(fadeTime, 1, 0, [target = Platform::WeakRef<Window>(window)] {
            if (Window* w = target.Get()) w->SetState(false);
        });
    } else {
        window.SetState(false);
        // Also stops a fade under way, whose end would otherwise act on this window later.
        window.SetOpacity(0);
    }
}

void UIManager::ToggleWindow(Window* window, bool state, DisableMode mode, bool fade, float fadeTime,
                             std::function<void()> onDone) {
    if (!window) {
        Platform::Log::Error("Window was null!");
        return;
    }
    EnsureStarted();
    window->Setup();
    Window* main = mainWindow.Get();
    if (window == main || (main && window->id == main->id)) {
        Platform::Log::Error(
            "You cannot toggle the main window! This window must always be enabled and visible!");
        return;
    }
    window->lastFadeSet = fade;
    window->lastFadeTime = fadeTime;
    const std::string targetId = window->id;
    Window* parent = window->parent.Get();

    if (HasFlag(mode, DisableMode::Others) && main) {
        // Iterates over a copy, because hooks run by Disable can look up windows and so add to the
        // children.
        for (const auto& entry : std::vector(main->children)) {
            Window* top = entry.Get();
            // One on its way out already goes on fading; starting it over would flash it back.
            if (top && top->Active() && !top->Closing() && !window->IsRelated(top) && top->id != targetId)
                Disable(*top, fade, fadeTime);
        }
    }
    // For a target directly under the main window these are the same windows as above. Under
    // Others, one whose fade has just begun is met again, and StillClosing leaves it be.
    if ((HasFlag(mode, DisableMode::Siblings) || HasFlag(mode, DisableMode::Others)) && parent) {
        for (const auto& entry : std::vector(parent->children)) {
            Window* sibling = entry.Get();
            if (sibling && sibling->id != targetId) Disable(*sibling, fade, fadeTime);
        }
    }
    if (HasFlag(mode, DisableMode::Others) || HasFlag(mode, DisableMode::Children)) {
        for (const auto& entry : std::vector(window->children)) {
            if (Window* child = entry.Get()) Disable(*child, fade, fadeTime);
        }
    }

    const Platform::WeakRef<Window> target(window);
    if (state) {
        // A child cannot show inside an inactive parent, so closed ancestors open first: with A
        // closed and B closed inside it, opening C inside B activates A, then B, then C.
        if (parent && !parent->Active()) ToggleWindow(parent, true, DisableMode::None, fade, fadeTime);
        window->SetState(true);
        if (fade) {
            window->Fade(fadeTime, 0, 1);
        } else {
            window->SetOpacity(1);
        }
        // When opening, onDone belongs to the entry animation and not to the fade.
        window->EntryAnimation(fadeTime, std::move(onDone));
        return;
    }
    if (fade) {
        // Asked again while it fades out: the close under way deactivates it, this one only waits.
        const bool again = StillClosing(*window);
        if (!again) window->ExitAnimation(fadeTime, nullptr);
        // Equality, not HasFlag: Others combined with another flag does not close the parent.
        const bool closeParent = mode == DisableMode::Others && parent;
        window->Fade(fadeTime, 1, 0, [target, again, closeParent, fadeTime, onDone = std::move(onDone)] {
            Window* w = target.Get();
            if (!w) return;
            if (!again) w->SetState(false);
            if (closeParent)
                Instance().ToggleWindow(w->parent.Get(), false, DisableMode::None, true, fadeTime);
            if (onDone) onDone();
        });
        return;
    }
    // Without a fade the window keeps its opacity while its exit animation runs, and is hidden
    // when that ends.
    window->ExitAnimation(fadeTime, [target, onDone = std::move(onDone)] {
        Window* w = target.Get();
        if (!w) return;
        w->SetState(false);
        w->SetOpacity(0);
        if (onDone) onDone();
    });
}

void UIManager::CloseWindows(bool fade, float fadeTime) {
    EnsureStarted();
    Window* main = mainWindow.Get();
    if (!main) return;
    for (const auto& entry : std::vector(main->children)) {
        // With a fade, Disable leaves a window already fading out alone; without one, that fade is
        // cut short.
        if (Window* top = entry.Get(); top && top->Active()) Disable(*top, fade, fadeTime);
    }
}

}  // namespace Quarvel::UI
