// AccountShellWindow: the way back from the account screens to the start screen.
#include "social/AccountShellWindow.h"

#include "shell/UIManager.h"

void AccountShellWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    if (auto* button = backButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([this] { Back(); });
    }
}

void AccountShellWindow::Back() {
    Quarvel::UI::UIManager::Instance().ToggleWindow("Start", true, Quarvel::UI::DisableMode::Others, true,
                                                    fadeTime);
}
