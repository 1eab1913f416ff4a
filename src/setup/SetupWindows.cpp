// SetupWindows: back to the main menu, a button's action.
#include "setup/SetupWindows.h"

#include "shell/UIManager.h"

// Leads a setup window back to the main menu by toggling "MainMenu" open with mode Others, which
// closes the window too.
void SetupWindows::BackToMainMenu(Quarvel::UI::Window& window) {
    auto& ui = Quarvel::UI::UIManager::Instance();
    if (ui.GetWindow("MainMenu")) {
        ui.ToggleWindow("MainMenu", true, Quarvel::UI::DisableMode::Others, true, fadeTime);
    } else {
        window.CloseWindow();
    }
}

void SetupWindows::SetAction(Platform::Button* button, std::function<void()> action) {
    if (!button) return;
    // Clearing first keeps repeated calls from stacking up: after two calls, one click runs only
    // the second action.
    button->onClick.RemoveAll();
    button->onClick.Add(std::move(action));
}
