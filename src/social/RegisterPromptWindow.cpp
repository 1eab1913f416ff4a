// RegisterPromptWindow: two ways on from a new account.
#include "social/RegisterPromptWindow.h"

#include "social/AccountFlow.h"

// Runs the base window's set-up, then ties each button to one AccountFlow call: opening "Register"
// or entering the main menu directly.
void RegisterPromptWindow::OnInitialized() {
    AccountShellWindow::OnInitialized();
    OnClick(registerButton, [this] { OpenRegister(); });
    OnClick(playButton, [this] { OpenGame(); });
}

void RegisterPromptWindow::OpenRegister() {
    AccountFlow::Open("Register");
}

void RegisterPromptWindow::OpenGame() {
    AccountFlow::EnterMainMenu(Quarvel::UI::DisableMode::None);
}
