// SetupWindows: what the setup windows share: the way back to the main menu and setting a button's
// one action.
#pragma once

#include "shell/Window.h"

#include "platform/ui/Button.h"

#include <functional>

class SetupWindows {
  public:
    static constexpr float fadeTime = 0.5f;

    // The main menu opens a setup window in place of itself, so going back reopens it (closing the
    // window); without a main menu the window just closes.
    static void BackToMainMenu(Quarvel::UI::Window& window);
    // Removes every action of the button (when there is one) and adds the one given.
    static void SetAction(Platform::Button* button, std::function<void()> action);
};
