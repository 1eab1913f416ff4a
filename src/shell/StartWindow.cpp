// StartWindow: the start screen's two buttons.
#include "shell/StartWindow.h"

#include "shell/UIManager.h"

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Wires the two buttons after the base has prepared the slide; a click asks the UIManager to open
// that button's window and close the others with a half-second fade.
void StartWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    if (auto* button = loginButton.Get()) {
        // Clearing first keeps one click to one action.
        button->onClick.RemoveAll();
        button->onClick.Add([this] { OpenLogin(); });
    }
    if (auto* button = createButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([this] { OpenCreate(); });
    }
}

void StartWindow::OpenLogin() {
    UIManager::Instance().ToggleWindow("Login", true, DisableMode::Others, true, fadeTime);
}

void StartWindow::OpenCreate() {
    UIManager::Instance().ToggleWindow("Create", true, DisableMode::Others, true, fadeTime);
}
