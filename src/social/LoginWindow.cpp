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

// Runs the login form: checks the email and password locally, sends them, and turns the reply into
// the main menu, a ban notice or a message under the form. Login marks the window busy and takes a
// request number from Await; while the window lives, later callbacks test that number with
// IsCurrent and drop answers to an abandoned attempt. A good reply stores the account and fetches
// the profile, and only the profile's arrival enters the menu. Each accepted outcome calls
// Answered and ends the busy state.
void LoginWindow::OnInitialized() {
    AccountShellWindow::OnInitialized();
    OnClick(loginButton, [this] { Login(); });
    OnSubmitFocus(emailInput, passwordInput);
    OnSubmit(passwordInput, [this] { Login(); });
    SetBusy(false);
}

void LoginWindow::OnWindowOpened() {
    if (busy) return;  // the login under way finishes on its own
    // Cleared before SetBusy below, which keeps the form locked while it is set.
    banned = false;
    Show(responseLabel, "");
    // Only the password is wiped; the email stays for the next try.
    if (auto* password = passwordInput.Get()) password->SetTextWithoutNotify("");
    SetBusy(false);
}

void LoginWindow::SetBusy(bool value) {
    busy = value;
    if (auto* indicator = busyIndicator.Get()) indicator->SetActive(value);
    // A ban outlasts the request: with `banned` set, SetBusy(false) still leaves both fields and
    // the button disabled.
    const bool usable = !value && !banned;
    SetUsable(emailInput, usable);
    SetUsable(passwordInput, usable);
    SetUsable(loginButton, usable);
}

void LoginWindow::Login() {
    // Submitting the password field also lands here, so a second login is stopped here and not
    // only by the disabled button.
    if (busy || banned) return;
    const std::string email = TextOf(emailInput);
    const std::string password = TextOf(passwordInput);
    if (const std::string refused = AccountChecks::CheckLogin(email, password); !refused.empty()) {
        Show(responseLabel, refused);
        return;
    }
    Show(responseLabel, "");
    SetBusy(true);
    // Taken before sending, so the reply can be matched to this attempt.
    const std::uint64_t request = Await();
    Quarvel::API::APIMessage(Quarvel::API::Messages::AccountLogin, {{"email", email}, {"password", password}})
        .Send([self = Platform::WeakRef<LoginWindow>(this), request](const APIResponse& reply) {
            if (auto* window = self.Get()) window->OnReply(reply, request);
        });
}

void LoginWindow::OnNoAnswer() {
    Show(responseLabel, AccountChecks::noAnswer);
    SetBusy(false);
}

void LoginWindow::OnReply(const APIResponse& reply, std::uint64_t request) {
    // A reply that arrives after the player gave up and sent a newer login is that login's business.
    if (!IsCurrent(request)) return;
    if (reply.isError && reply.error == Quarvel::API::Errors::AccountBanned) {
        Answered();
        banned = true;
        SetBusy(false);
        if (auto* box = Quarvel::UI::UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message"))
            box->ShowOkay("Banned", "Your account has been banned!", "Ok");
        return;
    }
    if (reply.isError) {
        Answered();
        Show(responseLabel, AccountChecks::loginRefused);
        SetBusy(false);
        return;
    }
    const auto account = AccountChecks::AccountFromReply(reply);
    if (!account) {
        Answered();
        Show(responseLabel, AccountChecks::replyIncomplete);
        SetBusy(false);
        return;
    }
    // "registered" is a JSON boolean; a reply without it counts as a guest's, so registering stays
    // possible.
    const bool registered =
        Quarvel::API::DataReader::Bool(Quarvel::API::DataReader::Data(reply), "registered", false);
    // Stored before the profile is asked for; if none comes, the failure callback below clears the
    // account again.
    AccountFlow::StoreAccount(*account);

    const auto self = Platform::WeakRef<LoginWindow>(this);
    ProfileManager::Instance().GetProfile(
        account->userId,
        [self, registered, request](std::shared_ptr<Profile> profile) {
            auto* window = self.Get();
            // Only a live window with a newer request stops this. If the window has gone, the
            // login still completes and the menu opens.
            if (window && !window->IsCurrent(request)) return;
            AccountFlow::FillMainMenu(profile, !registered);
            AccountFlow::EnterMainMenu(Quarvel::UI::DisableMode::Children);
            if (window) {
                window->Answered();
                window->Show(window->responseLabel, "");
                window->SetBusy(false);
            }
        },
        true, false,
        [self, request] {
            auto* window = self.Get();
            if (window && !window->IsCurrent(request)) return;
            // Without a profile there is no main menu to enter: the device is not left half signed in.
            auto& player = Player::Instance();
            player.ClearAccount();
            player.Save();
            if (window) {
                window->Answered();
                window->Show(window->responseLabel, AccountChecks::profileMissing);
                window->SetBusy(false);
            }
        });
}
