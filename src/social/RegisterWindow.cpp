// RegisterWindow: the checks, "account/register" and the way back to the main menu.
#include "social/RegisterWindow.h"

#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "platform/core/Time.h"
#include "shell/UIManager.h"
#include "social/AccountChecks.h"
#include "social/AccountFlow.h"
#include "social/MainMenuWindow.h"

#include <date/date.h>

using Quarvel::API::APIResponse;

namespace {

int CurrentYear() {
    const std::chrono::sys_time<std::chrono::milliseconds> now{
        std::chrono::milliseconds(Platform::Time::Instance().UnixMillis())};
    return static_cast<int>(date::year_month_day(date::floor<date::days>(now)).year());
}

}  // namespace

void RegisterWindow::OnInitialized() {
    AccountShellWindow::OnInitialized();
    OnClick(registerButton, [this] { Register(); });
    OnSubmit(yearInput, [this] { Register(); });
}

void RegisterWindow::OnWindowOpened() {
    if (!sending) Show(responseLabel, "");
}

void RegisterWindow::Register() {
    if (sending) return;
    const AccountChecks::Registration form{
        TextOf(firstNameInput),     TextOf(lastNameInput), TextOf(emailInput), TextOf(passwordInput),
        TextOf(passwordAgainInput), TextOf(monthInput),    TextOf(dayInput),   TextOf(yearInput)};
    auto checked = AccountChecks::CheckRegistration(form, CurrentYear());
    Show(responseLabel, checked.message);
    if (!checked.message.empty()) return;
    sending = true;
    SetUsable(registerButton, false);
    Quarvel::API::APIMessage(Quarvel::API::Messages::AccountRegister, std::move(checked.data))
        .Send([self = Platform::WeakRef<RegisterWindow>(this)](const APIResponse& reply) {
            if (auto* window = self.Get()) window->OnReply(reply);
        });
}

void RegisterWindow::OnReply(const APIResponse& reply) {
    sending = false;
    SetUsable(registerButton, true);
    if (reply.isError) {
        Show(responseLabel, AccountChecks::RegisterErrorText(reply.error));
        return;
    }
    // The passwords are not kept on screen once they have done their work.
    for (const auto* input : {&passwordInput, &passwordAgainInput}) {
        if (auto* field = input->Get()) field->SetTextWithoutNotify("");
    }
    AccountFlow::EnterMainMenu(Quarvel::UI::DisableMode::None);
    if (auto* menu = Quarvel::UI::UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->ShowRegisterButton(false);
}
