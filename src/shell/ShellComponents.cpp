// ShellComponents: the binding tables of the window framework.
#include "shell/ShellComponents.h"

#include "shell/LoadingWindow.h"
#include "shell/MessageWindow.h"
#include "shell/ScaleWindow.h"
#include "shell/SlideWindow.h"
#include "shell/TabManager.h"
#include "shell/UIManager.h"

#include "effects/EffectComponents.h"
#include "platform/ui/ComponentRegistry.h"

namespace Quarvel::UI {

namespace {

using Platform::ComponentType;
using Platform::Need;

// Binds the names used in a layout to members of the shell classes, one registry entry per type.
// WindowFields and SlideFields add the fields shared by a family and return the entry, so that a
// type's own fields chain on after them. Both direction fields read their text through this one
// list, which turns "left" into Direction::Left.
const std::vector<std::pair<std::string, Direction>> directionNames{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};

// A layout that gives no id leaves the member empty, and Window::Setup later fills in the node's
// name.
ComponentType& WindowFields(ComponentType& type) {
    return type.Field("id", &Window::id);
}

// Starts from WindowFields, so id comes along. SlideWindow and MessageWindow both pass through
// here, so a field added to this chain reaches both.
ComponentType& SlideFields(ComponentType& type) {
    return WindowFields(type)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directionNames)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directionNames)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType);
}

}  // namespace

void RegisterShellComponents() {
    RegisterEffectComponents();
    auto& r = Platform::ComponentRegistry::Instance();
    r.Register<UIManager>("UIManager").Field("mainWindow", &UIManager::mainWindow);
    WindowFields(r.Register<Window>("Window"));
    WindowFields(r.Register<ScaleWindow>("ScaleWindow"))
        .Field("animTarget", &ScaleWindow::animTarget)
        .Field("easeType", &ScaleWindow::easeType);
    SlideFields(r.Register<SlideWindow>("SlideWindow"));
    // The labels and buttons are marked Required and the slide fields are not: those have defaults
    // in SlideWindow or, for animTarget, a fallback to the window's own node.
    SlideFields(r.Register<MessageWindow>("MessageWindow"))
        .Field("headerLabel", &MessageWindow::headerLabel, Need::Required)
        .Field("contentLabel", &MessageWindow::contentLabel, Need::Required)
        .Field("okayButton", &MessageWindow::okayButton, Need::Required)
        .Field("okayLabel", &MessageWindow::okayLabel, Need::Required)
        .Field("yesButton", &MessageWindow::yesButton, Need::Required)
        .Field("yesLabel", &MessageWindow::yesLabel, Need::Required)
        .Field("noButton", &MessageWindow::noButton, Need::Required)
        .Field("noLabel", &MessageWindow::noLabel, Need::Required);
    WindowFields(r.Register<LoadingWindow>("LoadingWindow"))
        .Field("background", &LoadingWindow::background)
        .Field("fillChange", &LoadingWindow::fillChange, Need::Required)
        .Field("logoRotate", &LoadingWindow::logoRotate, Need::Required)
        .Field("logoScale", &LoadingWindow::logoScale, Need::Required);
    // Tab::manager has no entry because TabManager::Start fills it in.
    r.Register<Tab>("Tab")
        .Field("activeOverlay", &Tab::activeOverlay)
        .Field("linkedWindow", &Tab::linkedWindow);
    r.Register<TabManager>("TabManager");
}

}  // namespace Quarvel::UI
