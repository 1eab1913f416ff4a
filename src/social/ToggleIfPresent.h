// ToggleIfPresent: a window toggle for a chain of steps that must go on when this build has no such
// window (the loading screen in a test, a screen of later work): onDone then runs at once.
#pragma once

#include "shell/UIManager.h"

#include <functional>
#include <string_view>

inline void ToggleIfPresent(std::string_view id, bool state, Quarvel::UI::DisableMode mode, bool fade,
                            float fadeTime, std::function<void()> onDone = nullptr) {
    auto& ui = Quarvel::UI::UIManager::Instance();
    if (!ui.GetWindow(id)) {
        if (onDone) onDone();
        return;
    }
    ui.ToggleWindow(id, state, mode, fade, fadeTime, std::move(onDone));
}
