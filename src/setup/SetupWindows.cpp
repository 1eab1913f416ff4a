// SetupWindows: back to the main menu, the coming-soon notice, a button's action.
#include "setup/SetupWindows.h"

#include "shell/MessageWindow.h"
#include "shell/UIManager.h"

void SetupWindows::BackToMainMenu(Quarvel::UI::Window& window) {
    auto& ui = Quarvel::UI::UIManager::Instance();
    if (ui.GetWindow("MainMenu")) {
        ui.ToggleWindow("MainMenu", true, Quarvel::UI::DisableMode::Others, true, fadeTime);
    } else {
        window.CloseWindow();
    }
}

void SetupWindows::ShowFriendsComingSoon() {
    if (auto* box = Quarvel::UI::UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message"))
        box->ShowOkay("Play with Friends", "Playing with friends is coming soon", "OK");
}

void SetupWindows::SetAction(Platform::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAll();
    button->onClick.Add(std::move(action));
}
