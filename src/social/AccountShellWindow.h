// AccountShellWindow: the base of the account screens ("Login", "Create", "Register", "RegisterPrompt"):
// they slide in from the start group, and their back button opens the screen they came from.
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <string>

class AccountShellWindow : public Platform::Component<AccountShellWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float fadeTime = 0.5f;

    void OnInitialized() override;
    // Button action: opens `backWindow`, closing every other window.
    void Back();

    Platform::WeakRef<Platform::Button> backButton;  // optional
    std::string backWindow = "Start";

  protected:
    // Replaces the button's actions with this one.
    static void OnClick(const Platform::WeakRef<Platform::Button>& button, std::function<void()> action);
    // Return in this input runs the action too.
    static void OnSubmit(const Platform::WeakRef<Platform::TextInput>& input, std::function<void()> action);
    static std::string TextOf(const Platform::WeakRef<Platform::TextInput>& input);
    static void SetUsable(const Platform::WeakRef<Platform::TextInput>& input, bool usable);
    static void SetUsable(const Platform::WeakRef<Platform::Button>& button, bool usable);
    static void Show(const Platform::WeakRef<Platform::Label>& label, const std::string& text);
};
