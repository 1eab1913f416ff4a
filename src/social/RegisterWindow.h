// RegisterWindow: the registration screen ("Register"): names, e-mail, the password twice and the
// date of birth give the signed-in guest account an e-mail log-in. Every check that fails, and every
// refusal of the server, shows on the response label; nothing is sent that the checks refuse.
#pragma once

#include "social/AccountShellWindow.h"

#include "net/APIResponse.h"

class RegisterWindow : public Platform::Component<RegisterWindow, AccountShellWindow> {
  public:
    RegisterWindow() { backWindow = "RegisterPrompt"; }

    void OnInitialized() override;
    void OnWindowOpened() override;
    // Button action: checks the form and sends "account/register". Ignored while one is under way.
    void Register();

    Platform::WeakRef<Platform::TextInput> firstNameInput;
    Platform::WeakRef<Platform::TextInput> lastNameInput;
    Platform::WeakRef<Platform::TextInput> emailInput;
    Platform::WeakRef<Platform::TextInput> passwordInput;
    Platform::WeakRef<Platform::TextInput> passwordAgainInput;
    Platform::WeakRef<Platform::TextInput> monthInput;
    Platform::WeakRef<Platform::TextInput> dayInput;
    Platform::WeakRef<Platform::TextInput> yearInput;
    Platform::WeakRef<Platform::Button> registerButton;
    Platform::WeakRef<Platform::Label> responseLabel;

  private:
    void OnReply(const Quarvel::API::APIResponse& reply, std::uint64_t request);
    void OnNoAnswer() override;
};
