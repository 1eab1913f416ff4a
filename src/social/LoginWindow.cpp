// LoginWindow: "account/login" and what follows it.
#include "social/LoginWindow.h"

#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/AccountChecks.h"
#include "social/AccountFlow.h"
#include "social/ProfileManager.h"

using Quarvel::API::APIResponse;

void LoginWindow::OnInitialized() {
    AccountShellWindow::OnInitialized();
    OnClick(loginButton, [this] { Login(); });
    OnSubmit(passwordInput, [this] { Login(); });
    SetBusy(false);
}

void LoginWindow::OnWindowOpened() {
    if (busy) return;  // the login under way finishes on its own
    banned = false;
    Show(responseLabel, "");
    if (auto* password = passwordInput.Get()) password->SetTextWithoutNotify("");
    SetBusy(false);
}

void LoginWindow::SetBusy(bool value) {
    busy = value;
    if (auto* indicator = busyIndicator.Get()) indicator->SetActive(value);
    const bool usable = !value && !banned;
    SetUsable(emailInput, usable);
    SetUsable(passwordInput, usable);
    SetUsable(loginButton, usable);
}

void LoginWindow::Login() {
    if (busy || banned) return;
    const std::string email = TextOf(emailInput);
    const std::string password = TextOf(passwordInput);
    if (const std::string refused = AccountChecks::CheckLogin(email, password); !refused.empty()) {
        Show(responseLabel, refused);
        return;
    }
    Show(responseLabel, "");
    SetBusy(true);
    Quarvel::API::APIMessage(Quarvel::API::Messages::AccountLogin, {{"email", email}, {"password", password}})
        .Send([self = Platform::WeakRef<LoginWindow>(this)](const APIResponse& reply) {
            if (auto* window = self.Get()) window->OnReply(reply);
        });
}

void LoginWindow::OnReply(const APIResponse& reply) {
    if (reply.isError && reply.error == Quarvel::API::Errors::AccountBanned) {
        banned = true;
        SetBusy(false);
        if (auto* box = Quarvel::UI::UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message"))
            box->ShowOkay("Banned", "Your account has been banned!", "Ok");
        return;
    }
    if (reply.isError) {
        Show(responseLabel, AccountChecks::loginRefused);
        SetBusy(false);
        return;
    }
    const auto account = AccountChecks::AccountFromReply(reply);
    if (!account) {
        Show(responseLabel, AccountChecks::replyIncomplete);
        SetBusy(false);
        return;
    }
    // "registered" is a JSON boolean; a reply without it counts as a guest's, so registering stays
    // possible.
    const bool registered =
        Quarvel::API::DataReader::Bool(Quarvel::API::DataReader::Data(reply), "registered", false);
    AccountFlow::StoreAccount(*account);

    const auto self = Platform::WeakRef<LoginWindow>(this);
    ProfileManager::Instance().GetProfile(
        account->userId,
        [self, registered](std::shared_ptr<Profile> profile) {
            AccountFlow::FillMainMenu(profile, !registered);
            AccountFlow::EnterMainMenu(Quarvel::UI::DisableMode::Children);
            if (auto* window = self.Get()) {
                window->Show(window->responseLabel, "");
                window->SetBusy(false);
            }
        },
        true, false,
        [self] {
            // Without a profile there is no main menu to enter: the device is not left half signed in.
            auto& player = Player::Instance();
            player.ClearAccount();
            player.Save();
            if (auto* window = self.Get()) {
                window->Show(window->responseLabel, AccountChecks::profileMissing);
                window->SetBusy(false);
            }
        });
}
