// RegisterPromptWindow: the prompt after an account was created ("RegisterPrompt"): register it now,
// or play as a guest.
#pragma once

#include "social/AccountShellWindow.h"

class RegisterPromptWindow : public Platform::Component<RegisterPromptWindow, AccountShellWindow> {
  public:
    void OnInitialized() override;
    // Button actions.
    void OpenRegister();
    void OpenGame();

    Platform::WeakRef<Platform::Button> registerButton;
    Platform::WeakRef<Platform::Button> playButton;
};
