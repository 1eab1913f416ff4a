// CreateWindow: "account/create", then the registration prompt while the main menu fills behind it.
#include "social/CreateWindow.h"

#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "social/AccountChecks.h"
#include "social/AccountFlow.h"
#include "social/ProfileManager.h"

using Quarvel::API::APIResponse;

void CreateWindow::OnInitialized() {
    AccountShellWindow::OnInitialized();
    OnClick(createButton, [this] { CreateAccount(); });
    OnSubmit(handleInput, [this] { CreateAccount(); });
}

void CreateWindow::OnWindowOpened() {
    if (!Awaiting()) Show(responseLabel, "");
}

void CreateWindow::CreateAccount() {
    if (Awaiting()) return;
    const std::string handle = TextOf(handleInput);
    if (const std::string refused = AccountChecks::CheckHandle(handle); !refused.empty()) {
        Show(responseLabel, refused);
        return;
    }
    Show(responseLabel, "");
    SetUsable(createButton, false);
    const std::uint64_t request = Await();
    Quarvel::API::APIMessage(Quarvel::API::Messages::AccountCreate, {{"handle", handle}})
        .Send([self = Platform::WeakRef<CreateWindow>(this), request](const APIResponse& reply) {
            if (auto* window = self.Get()) window->OnReply(reply, request);
        });
}

void CreateWindow::OnNoAnswer() {
    Show(responseLabel, AccountChecks::noAnswer);
    SetUsable(createButton, true);
}

void CreateWindow::OnReply(const APIResponse& reply, std::uint64_t request) {
    // A late answer still counts while no newer creation was sent: the account it made is the
    // player's.
    if (!IsCurrent(request)) return;
    Answered();
    SetUsable(createButton, true);
    if (reply.isError) {
        Show(responseLabel, AccountChecks::CreateErrorText(reply.error));
        return;
    }
    const auto account = AccountChecks::AccountFromReply(reply);
    if (!account) {
        Show(responseLabel, AccountChecks::replyIncomplete);
        return;
    }
    if (Player::Instance().database.online.loggedIn()) {
        // A creation that came back after the player signed in some other way replaces nothing.
        Platform::Log::Warning("A late account creation was ignored: this device is signed in already");
        return;
    }
    AccountFlow::StoreAccount(*account);
    AccountFlow::Open("RegisterPrompt");
    // A new account is never registered: the main menu offers registering.
    ProfileManager::Instance().GetProfile(
        account->userId, [](std::shared_ptr<Profile> profile) { AccountFlow::FillMainMenu(profile, true); });
}
