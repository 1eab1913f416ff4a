// CreateWindow: the account creation screen ("Create"): a handle for a new guest account. A handle
// with a blocked word, or one the server's rules refuse, never leaves the device.
#pragma once

#include "social/AccountShellWindow.h"

#include "net/APIResponse.h"

class CreateWindow : public Platform::Component<CreateWindow, AccountShellWindow> {
  public:
    void OnInitialized() override;
    void OnWindowOpened() override;
    // Button action: checks the handle and sends "account/create". Ignored while one is under way,
    // so a second press cannot make a second account.
    void CreateAccount();

    Platform::WeakRef<Platform::TextInput> handleInput;
    Platform::WeakRef<Platform::Button> createButton;
    Platform::WeakRef<Platform::Label> responseLabel;

  private:
    void OnReply(const Quarvel::API::APIResponse& reply, std::uint64_t request);
    void OnNoAnswer() override;
};
