// StartWindow: the start screen ("Start") for a player without an account on this device: log in or
// create an account.
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/WeakRef.h"

class StartWindow : public Platform::Component<StartWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float fadeTime = 0.5f;

    void OnInitialized() override;
    // Button actions: open "Login" or "Create", closing every other window.
    void OpenLogin();
    void OpenCreate();

    Platform::WeakRef<Platform::Button> loginButton;
    Platform::WeakRef<Platform::Button> createButton;
};
