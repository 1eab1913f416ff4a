// AccountShellWindow: the base of the account screens ("Login", "Create", "Register", "RegisterPrompt"):
// they slide in from the start group, and their back button opens the screen they came from.
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <string>

class AccountShellWindow : public Platform::Component<AccountShellWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float fadeTime = 0.5f;

    // A request the server has not answered in this time is given up: its form is usable again. A
    // reply lost with a dropped connection would otherwise leave the form inert for good.
    static constexpr std::int64_t answerTimeoutMillis = 20'000;

    void OnInitialized() override;
    void UIUpdate() override;
    // Button action: opens `backWindow`, closing every other window.
    void Back();

    Platform::WeakRef<Platform::Button> backButton;  // optional
    std::string backWindow = "Start";

  protected:
    // The clock of the request under way: Await starts it and returns the request's number; a reply is
    // for the form only while IsCurrent(number) (a newer request makes it stale); Answered stops the
    // clock. OnNoAnswer runs when the clock runs out.
    std::uint64_t Await();
    bool IsCurrent(std::uint64_t request) const { return request == requests; }
    void Answered() { waitingSince = -1; }
    bool Awaiting() const { return waitingSince >= 0; }
    virtual void OnNoAnswer() {}

    // Replaces the button's actions with this one.
    static void OnClick(const Platform::WeakRef<Platform::Button>& button, std::function<void()> action);
    // Return in this input runs the action too.
    static void OnSubmit(const Platform::WeakRef<Platform::TextInput>& input, std::function<void()> action);
    // Return in `from` moves on to `to`, as a keyboard's next key does.
    static void OnSubmitFocus(const Platform::WeakRef<Platform::TextInput>& from,
                              const Platform::WeakRef<Platform::TextInput>& to);
    static std::string TextOf(const Platform::WeakRef<Platform::TextInput>& input);
    static void SetUsable(const Platform::WeakRef<Platform::TextInput>& input, bool usable);
    static void SetUsable(const Platform::WeakRef<Platform::Button>& button, bool usable);
    static void Show(const Platform::WeakRef<Platform::Label>& label, const std::string& text);

  private:
    std::uint64_t requests = 0;
    std::int64_t waitingSince = -1;  // Unix milliseconds; -1: nothing under way
};
