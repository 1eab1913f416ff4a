// AccountComponents: the binding tables of the account screens.
#include "social/AccountComponents.h"

#include "social/AccountShellWindow.h"
#include "social/BusySpinner.h"
#include "social/CreateWindow.h"
#include "social/LoginWindow.h"
#include "social/RegisterPromptWindow.h"
#include "social/RegisterWindow.h"

#include "platform/ui/ComponentRegistry.h"

namespace {

// The sliding window's fields and the way back, which every account screen has.
Platform::ComponentType& AccountScreen(Platform::ComponentType& type) {
    using Quarvel::UI::Direction;
    using Quarvel::UI::SlideWindow;
    // One table serves both direction fields, so a layout names the side a window comes from and
    // the side it leaves to with the same four words.
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    // The member pointers belong to the shared bases Window, SlideWindow and AccountShellWindow,
    // so this chain fits any type derived from AccountShellWindow. Returning the type lets the
    // caller add the screen's own fields to the same chain.
    return type.Field("id", &Quarvel::UI::Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType)
        .Field("backButton", &AccountShellWindow::backButton)
        .Field("backWindow", &AccountShellWindow::backWindow);
}

}  // namespace

// Ties each component name to its C++ type and each layout field name to a member. The strings are
// the keys, so a member can be renamed without touching them, while a changed string no longer
// matches layouts that use the old one. The fields added by AccountScreen are not marked
// Need::Required; the ones the four screens add themselves are.
void RegisterAccountComponents() {
    using Platform::Need;
    using Quarvel::UI::Window;
    auto& r = Platform::ComponentRegistry::Instance();
    // Registered without AccountScreen, so the spinner gets none of the window fields such as id
    // or backWindow.
    r.Register<BusySpinner>("BusySpinner").Field("degreesPerSecond", &BusySpinner::degreesPerSecond);
    AccountScreen(r.Register<LoginWindow>("LoginWindow"))
        .Field("emailInput", &LoginWindow::emailInput, Need::Required)
        .Field("passwordInput", &LoginWindow::passwordInput, Need::Required)
        .Field("loginButton", &LoginWindow::loginButton, Need::Required)
        .Field("responseLabel", &LoginWindow::responseLabel, Need::Required)
        .Field("busyIndicator", &LoginWindow::busyIndicator, Need::Required);
    AccountScreen(r.Register<CreateWindow>("CreateWindow"))
        .Field("handleInput", &CreateWindow::handleInput, Need::Required)
        .Field("createButton", &CreateWindow::createButton, Need::Required)
        .Field("responseLabel", &CreateWindow::responseLabel, Need::Required);
    // Binds no responseLabel, unlike the other three screens.
    AccountScreen(r.Register<RegisterPromptWindow>("RegisterPromptWindow"))
        .Field("registerButton", &RegisterPromptWindow::registerButton, Need::Required)
        .Field("playButton", &RegisterPromptWindow::playButton, Need::Required);
    // The date of birth is three separate inputs, matching the month, day and year texts that
    // CheckRegistration parses one by one.
    AccountScreen(r.Register<RegisterWindow>("RegisterWindow"))
        .Field("firstNameInput", &RegisterWindow::firstNameInput, Need::Required)
        .Field("lastNameInput", &RegisterWindow::lastNameInput, Need::Required)
        .Field("emailInput", &RegisterWindow::emailInput, Need::Required)
        .Field("passwordInput", &RegisterWindow::passwordInput, Need::Required)
        .Field("passwordAgainInput", &RegisterWindow::passwordAgainInput, Need::Required)
        .Field("monthInput", &RegisterWindow::monthInput, Need::Required)
        .Field("dayInput", &RegisterWindow::dayInput, Need::Required)
        .Field("yearInput", &RegisterWindow::yearInput, Need::Required)
        .Field("registerButton", &RegisterWindow::registerButton, Need::Required)
        .Field("responseLabel", &RegisterWindow::responseLabel, Need::Required);
}
