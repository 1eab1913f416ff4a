// StartupComponents: the binding tables of start-up's behaviours.
#include "shell/StartupComponents.h"

#include "shell/DontDestroy.h"
#include "shell/StartWindow.h"

#include "platform/ui/ComponentRegistry.h"

namespace Quarvel::UI {

// Enters the start screen and the scene marker in the component registry. The start screen's entry
// spells out the id and slide fields it inherits, then adds its own two buttons.
void RegisterStartupComponents() {
    using Platform::Need;
    // Turns a layout's text into the enum for both direction fields, so "top" becomes
    // Direction::Top; a name changed here must change in the layouts too.
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    auto& r = Platform::ComponentRegistry::Instance();
    r.Register<Scenes::DontDestroy>("DontDestroy");
    r.Register<StartWindow>("StartWindow")
        .Field("id", &Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType)
        .Field("loginButton", &StartWindow::loginButton, Need::Required)
        .Field("createButton", &StartWindow::createButton, Need::Required);
}

}  // namespace Quarvel::UI
