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

// Carries the registration form to the server and back. Register gathers the texts, AccountChecks
// judges them against the current UTC year and supplies the message data, and Await returns the
// number under which the reply is later recognised. The wait ends in OnReply or OnNoAnswer, and
// both make the button usable again; only a reply without an error leads on to the main menu.
int CurrentYear() {
    const std::chrono::sys_time<std::chrono::milliseconds> now{
        std::chrono::milliseconds(Platform::Time::Instance().UnixMillis())};
    return static_cast<int>(date::year_month_day(date::floor<date::days>(now)).year());
}

}  // namespace

void RegisterWindow::OnInitialized() {
    AccountShellWindow::OnInitialized();
    OnClick(registerButton, [this] { Register(); });
    const Platform::WeakRef<Platform::TextInput> order[] = {firstNameInput, lastNameInput,      emailInput,
                                                            passwordInput,  passwordAgainInput, monthInput,
                                                            dayInput,       yearInput};
    // Submitting a field moves the focus to the next: eight fields give seven links, and the last
    // one, the year, sends the form instead. A new field needs its place in this order.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) OnSubmitFocus(order[i], order[i + 1]);
    OnSubmit(yearInput, [this] { Register(); });
}

void RegisterWindow::OnWindowOpened() {
    // A request may still be under way from before, and then the label is left alone.
    if (!Awaiting()) Show(responseLabel, "");
}

void RegisterWindow::Register() {
    if (Awaiting()) return;
    const AccountChecks::Registration form{
        TextOf(firstNameInput),     TextOf(lastNameInput), TextOf(emailInput), TextOf(passwordInput),
        TextOf(passwordAgainInput), TextOf(monthInput),    TextOf(dayInput),   TextOf(yearInput)};
    auto checked = AccountChecks::CheckRegistration(form, CurrentYear());
    // Shown even when empty, which wipes the message of an earlier attempt.
    Show(responseLabel, checked.message);
    if (!checked.message.empty()) return;
    SetUsable(registerButton, false);
    const std::uint64_t request = Await();
    Quarvel::API::APIMessage(Quarvel::API::Messages::AccountRegister, std::move(checked.data))
        .Send([self = Platform::WeakRef<RegisterWindow>(this), request](const APIResponse& reply) {
            if (auto* window = self.Get()) window->OnReply(reply, request);
        });
}

void RegisterWindow::OnNoAnswer() {
    Show(responseLabel, AccountChecks::noAnswer);
    SetUsable(registerButton, true);
}

void RegisterWindow::OnReply(const APIResponse& reply, std::uint64_t request) {
    // A reply that is no longer current must change neither the label nor the button, nor switch
    // screens, so this test comes before everything else.
    if (!IsCurrent(request)) return;
    Answered();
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
    // The account now has its log-in, so the menu need not offer registration any more.
    if (auto* menu = Quarvel::UI::UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->ShowRegisterButton(false);
}
