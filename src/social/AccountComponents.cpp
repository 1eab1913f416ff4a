// AccountComponents: the binding tables of the account screens.
#include "social/AccountComponents.h"

#include "social/AccountShellWindow.h"

#include "platform/ui/ComponentRegistry.h"

void RegisterAccountComponents() {
    using Platform::Need;
    using Quarvel::UI::Direction;
    using Quarvel::UI::SlideWindow;
    using Quarvel::UI::Window;
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    auto& r = Platform::ComponentRegistry::Instance();
    r.Register<AccountShellWindow>("AccountShellWindow")
        .Field("id", &Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType)
        .Field("backButton", &AccountShellWindow::backButton, Need::Required);
}
