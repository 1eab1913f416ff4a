// LoginWindow: the log-in screen ("Login"): e-mail and password, a busy indicator while the server
// answers, and the response label for every refusal. A login that is accepted stores the account,
// loads the profile and enters the main menu.
#pragma once

#include "social/AccountShellWindow.h"

#include "net/APIResponse.h"
#include "platform/ui/Node.h"

class LoginWindow : public Platform::Component<LoginWindow, AccountShellWindow> {
  public:
    void OnInitialized() override;
    void OnWindowOpened() override;
    // Button action: checks the form and sends "account/login". Ignored while a login is under way.
    void Login();

    bool Busy() const { return busy; }

    Platform::WeakRef<Platform::TextInput> emailInput;
    Platform::WeakRef<Platform::TextInput> passwordInput;
    Platform::WeakRef<Platform::Button> loginButton;
    Platform::WeakRef<Platform::Label> responseLabel;
    Platform::WeakRef<Platform::Node> busyIndicator;

  private:
    void OnReply(const Quarvel::API::APIResponse& reply, std::uint64_t request);
    void OnNoAnswer() override;
    // Busy: the indicator shows and the form is inert.
    void SetBusy(bool value);
    bool busy = false;
    bool banned = false;  // a banned account's form stays inert until the screen opens again
};
