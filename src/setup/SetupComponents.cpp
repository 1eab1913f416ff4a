// SetupComponents: the binding tables of the mode windows, the queue, category games and events.
#include "setup/SetupComponents.h"

#include "setup/CategoryGameWindow.h"
#include "setup/CategoryObject.h"
#include "setup/CategoryWindow.h"
#include "setup/EventsWindow.h"
#include "setup/ModeGameWindow.h"
#include "setup/QueueWindow.h"

#include "platform/ui/ComponentRegistry.h"

namespace {

using Platform::ComponentType;
using Platform::Need;
using Quarvel::UI::Direction;
using Quarvel::UI::SlideWindow;
using Quarvel::UI::Window;

// Binds text names to members of the setup windows in the platform's component registry.
// RegisterSetupComponents is the entry point and registers the types one after another.
// SlideFields adds the fields the sliding windows share and hands the type description back, so a
// caller can go on chaining its own. RegisterModeWindow builds on it for the windows that share
// ModeGameWindow's members.
ComponentType& SlideFields(ComponentType& type) {
    // Both direction fields use this one table, so they accept the same four texts; "left", for
    // instance, stands for Direction::Left in either.
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    // These members belong to Window and SlideWindow, so a type passed in has to be a sliding
    // window. None of the five is marked Need::Required.
    return type.Field("id", &Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType);
}

// T selects only the class that is registered. The members bound here come from ModeGameWindow, so
// T must derive from it, and callers have to name T because no argument reveals it. The friend
// button's field name is a parameter because the windows don't agree on it.
template <typename T>
void RegisterModeWindow(Platform::ComponentRegistry& r, const std::string& name,
                        const std::string& friendField) {
    SlideFields(r.Register<T>(name))
        .Field("queueButton", &ModeGameWindow::queueButton, Need::Required)
        .Field("queueLabel", &ModeGameWindow::queueLabel, Need::Required)
        .Field("ticketLabel", &ModeGameWindow::ticketLabel)
        .Field(friendField, &ModeGameWindow::friendButton, Need::Required)
        .Field("backButton", &ModeGameWindow::backButton, Need::Required);
}

}  // namespace

void RegisterSetupComponents() {
    auto& r = Platform::ComponentRegistry::Instance();
    // The battle window binds the inherited friendButton under "teamButton", while the other two
    // use "friendButton". The member is the same, so code working on ModeGameWindow needs no
    // special case.
    RegisterModeWindow<BattleGameWindow>(r, "BattleGameWindow", "teamButton");
    RegisterModeWindow<VersusGameWindow>(r, "VersusGameWindow", "friendButton");
    RegisterModeWindow<TimeTrialGameWindow>(r, "TimeTrialGameWindow", "friendButton");
    // The queue window skips SlideFields: it binds id itself, has its own animTarget and easeType,
    // and gets no direction fields. Its animTarget is required, unlike the one in SlideFields.
    r.Register<QueueWindow>("QueueWindow")
        .Field("id", &Window::id)
        .Field("animTarget", &QueueWindow::animTarget, Need::Required)
        .Field("easeType", &QueueWindow::easeType)
        .Field("refreshRate", &QueueWindow::refreshRate)
        .Field("gameFound", &QueueWindow::gameFound)
        .Field("playerCount", &QueueWindow::playerCount, Need::Required)
        .Field("leaveButton", &QueueWindow::leaveButton, Need::Required);
    SlideFields(r.Register<CategoryWindow>("CategoryWindow"))
        .Field("categoryTemplate", &CategoryWindow::categoryTemplate, Need::Required)
        .Field("categoryParent", &CategoryWindow::categoryParent, Need::Required)
        .Field("backButton", &CategoryWindow::backButton, Need::Required)
        .Field("emptyNotice", &CategoryWindow::emptyNotice);
    // An entry of the category list rather than a window, so it gets neither an id nor the slide
    // fields.
    r.Register<CategoryObject>("CategoryObject")
        .Field("label", &CategoryObject::label, Need::Required)
        .Field("image", &CategoryObject::image, Need::Required)
        .Field("button", &CategoryObject::button, Need::Required)
        .Field("plusIcon", &CategoryObject::plusIcon, Need::Required)
        .Field("featureIcon", &CategoryObject::featureIcon, Need::Required)
        .Field("featureLabel", &CategoryObject::featureLabel, Need::Required);
    // Only image and ticketLabel lack Need::Required among the fields added here.
    SlideFields(r.Register<CategoryGameWindow>("CategoryGameWindow"))
        .Field("categoryLabel", &CategoryGameWindow::categoryLabel, Need::Required)
        .Field("descriptionLabel", &CategoryGameWindow::descriptionLabel, Need::Required)
        .Field("image", &CategoryGameWindow::image)
        .Field("ticketLabel", &CategoryGameWindow::ticketLabel)
        .Field("playGroup", &CategoryGameWindow::playGroup, Need::Required)
        .Field("plusGroup", &CategoryGameWindow::plusGroup, Need::Required)
        .Field("friendButton", &CategoryGameWindow::friendButton, Need::Required)
        .Field("randomButton", &CategoryGameWindow::randomButton, Need::Required)
        .Field("backButton", &CategoryGameWindow::backButton, Need::Required);
    SlideFields(r.Register<EventsWindow>("EventsWindow"))
        .Field("backButton", &EventsWindow::backButton, Need::Required);
}
