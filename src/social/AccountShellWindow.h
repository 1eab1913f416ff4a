// AccountShellWindow: the log-in ("Login") and account-creation ("Create") screens as they open from
// the start screen. Their forms come later; the back button returns to "Start".
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/WeakRef.h"

class AccountShellWindow : public Platform::Component<AccountShellWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float fadeTime = 0.5f;

    void OnInitialized() override;
    // Button action: back to the start screen, closing every other window.
    void Back();

    Platform::WeakRef<Platform::Button> backButton;
};
