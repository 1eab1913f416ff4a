// ChatComponents: the binding tables of the chat screens.
#include "social/ChatComponents.h"

#include "social/ChatObject.h"
#include "social/ChatWindow.h"

#include "platform/ui/ComponentRegistry.h"

// Ties the names a layout uses to the members of the chat row and the chat screen, so the loader
// can fill the references that ChatWindow and ChatObject read later. The id, direction, animTarget
// and easeType members come from the window base classes but are bound here under the ChatWindow
// type. A reference registered without Need::Required, such as nameButton or scroll, may stay
// empty, and the code that uses it tests for that first.
void RegisterChatComponents() {
    using Platform::Need;
    using Quarvel::UI::Direction;
    using Quarvel::UI::SlideWindow;
    auto& r = Platform::ComponentRegistry::Instance();
    r.Register<ChatObject>("ChatObject")
        .Field("nameLabel", &ChatObject::nameLabel, Need::Required)
        .Field("messageLabel", &ChatObject::messageLabel, Need::Required)
        .Field("nameButton", &ChatObject::nameButton);
    // One table serves both direction fields, so a layout writes the same word for the side a
    // window enters from and the side it leaves to.
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    r.Register<ChatWindow>("ChatWindow")
        .Field("id", &Quarvel::UI::Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType)
        .Field("lines", &ChatWindow::lines, Need::Required)
        .Field("lineTemplate", &ChatWindow::lineTemplate, Need::Required)
        .Field("input", &ChatWindow::input, Need::Required)
        .Field("sendButton", &ChatWindow::sendButton, Need::Required)
        .Field("errorLabel", &ChatWindow::errorLabel, Need::Required)
        .Field("backButton", &ChatWindow::backButton)
        .Field("scroll", &ChatWindow::scroll);
}
