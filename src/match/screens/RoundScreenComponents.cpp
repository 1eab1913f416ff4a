// RoundScreenComponents: the binding tables of the round screens.
#include "match/screens/RoundScreenComponents.h"

#include "match/screens/GameMidRoundWindow.h"
#include "match/screens/GamePreGameWindow.h"
#include "match/screens/GameResultWindow.h"
#include "match/screens/GameSelectWindow.h"
#include "match/screens/GameVictoryWindow.h"
#include "match/screens/GameWindow.h"
#include "match/screens/PreGameOfferWindow.h"
#include "match/screens/QueueFoundWindow.h"

#include "platform/ui/ComponentRegistry.h"

// Describes the round windows, and the PlayerPosition rows, to the component registry so that
// their members can be set by name. Each entry registers a class under a type name and then chains
// bindings, pairing a text name with a pointer to the member that receives the value.
// Need::Required marks the bindings an entry cannot do without; the others may be left out, and
// the member then keeps its own default. Bindings shared by the sliding windows come from one
// helper, while the other entries list theirs in full.
void RegisterRoundScreenComponents() {
    using Platform::Need;
    using Quarvel::UI::Direction;
    using Quarvel::UI::ScaleWindow;
    using Quarvel::UI::SlideWindow;
    using Quarvel::UI::Window;
    // Maps the words accepted for a direction to the enum values. Both direction bindings of a
    // sliding window use this one table, so they accept the same four words.
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    // Adds the five bindings the sliding windows have in common and returns the same type, so the
    // caller can go on chaining its own. It holds the table by reference and must not be used
    // after this function returns.
    auto slide = [&directions](Platform::ComponentType& type) -> Platform::ComponentType& {
        return type.Field("id", &Window::id)
            .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
            .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
            .Field("animTarget", &SlideWindow::animTarget)
            .Field("easeType", &SlideWindow::easeType);
    };
    auto& r = Platform::ComponentRegistry::Instance();
    // The selection window is required, while the round label may be absent.
    r.Register<GameWindow>("GameWindow")
        .Field("id", &Window::id)
        .Field("selectionWindow", &GameWindow::selectionWindow, Need::Required)
        .Field("roundLabel", &GameWindow::roundLabel);
    // Colours, scale, speed, delay and eases are optional tuning values; the text group and its
    // two labels are required.
    r.Register<GameSelectWindow>("GameSelectWindow")
        .Field("id", &Window::id)
        .Field("startingColor", &GameSelectWindow::startingColor)
        .Field("targetColor", &GameSelectWindow::targetColor)
        .Field("targetScale", &GameSelectWindow::targetScale)
        .Field("transitionSpeed", &GameSelectWindow::transitionSpeed)
        .Field("delay", &GameSelectWindow::delay)
        .Field("scaleEaseType", &GameSelectWindow::scaleEaseType)
        .Field("colorEaseType", &GameSelectWindow::colorEaseType)
        .Field("textGroup", &GameSelectWindow::textGroup, Need::Required)
        .Field("headerLabel", &GameSelectWindow::headerLabel, Need::Required)
        .Field("textLabel", &GameSelectWindow::textLabel, Need::Required);
    // This window scales instead of sliding, so animTarget and easeType are bound from ScaleWindow
    // and there are no directions. That is why it does not go through the slide helper.
    r.Register<QueueFoundWindow>("QueueFoundWindow")
        .Field("id", &Window::id)
        .Field("animTarget", &ScaleWindow::animTarget)
        .Field("easeType", &ScaleWindow::easeType)
        .Field("modeLabel", &QueueFoundWindow::modeLabel, Need::Required)
        .Field("playersLabel", &QueueFoundWindow::playersLabel, Need::Required);
    // The chat's input, error, template, parent and two buttons are required. The mode label and
    // the player list are optional, so code using them has to allow for their absence. The
    // animation target and ease here are the window's own members, not those of SlideWindow.
    r.Register<GamePreGameWindow>("GamePreGameWindow")
        .Field("id", &Window::id)
        .Field("chatInput", &GamePreGameWindow::chatInput, Need::Required)
        .Field("chatError", &GamePreGameWindow::chatError, Need::Required)
        .Field("chatTemplate", &GamePreGameWindow::chatTemplate, Need::Required)
        .Field("chatParent", &GamePreGameWindow::chatParent, Need::Required)
        .Field("animTarget", &GamePreGameWindow::animTarget)
        .Field("easeType", &GamePreGameWindow::easeType)
        .Field("defaultPosition", &GamePreGameWindow::defaultPosition)
        .Field("targetPosition", &GamePreGameWindow::targetPosition)
        .Field("fadeTime", &GamePreGameWindow::fadeTime)
        .Field("chatButton", &GamePreGameWindow::chatButton, Need::Required)
        .Field("sendButton", &GamePreGameWindow::sendButton, Need::Required)
        .Field("modeLabel", &GamePreGameWindow::modeLabel)
        .Field("playerTemplate", &GamePreGameWindow::playerTemplate)
        .Field("playerParent", &GamePreGameWindow::playerParent)
        .Field("messageCap", &GamePreGameWindow::messageCap)
        .Field("messageDuration", &GamePreGameWindow::messageDuration);
    // The helper's result is the registered type itself, so the close button is added to the same
    // entry as the shared bindings.
    slide(r.Register<PreGameOfferWindow>("PreGameOfferWindow"))
        .Field("closeButton", &PreGameOfferWindow::closeButton, Need::Required);
    // The three labels and both buttons are required, the revive ones included. The mark, the
    // badge and the three result colours are optional, so a layout can do without them.
    slide(r.Register<GameResultWindow>("GameResultWindow"))
        .Field("typeLabel", &GameResultWindow::typeLabel, Need::Required)
        .Field("factLabel", &GameResultWindow::factLabel, Need::Required)
        .Field("reviveCostLabel", &GameResultWindow::reviveCostLabel, Need::Required)
        .Field("continueButton", &GameResultWindow::continueButton, Need::Required)
        .Field("reviveButton", &GameResultWindow::reviveButton, Need::Required)
        .Field("markLabel", &GameResultWindow::markLabel)
        .Field("resultBadge", &GameResultWindow::resultBadge)
        .Field("correctColor", &GameResultWindow::correctColor)
        .Field("incorrectColor", &GameResultWindow::incorrectColor)
        .Field("missedColor", &GameResultWindow::missedColor);
    // The list needs both a template to copy and a parent to hold the copies, so the two are
    // required together; the refresh rate can stay at its default.
    r.Register<GameMidRoundWindow>("GameMidRoundWindow")
        .Field("id", &Window::id)
        .Field("playersLeftLabel", &GameMidRoundWindow::playersLeftLabel, Need::Required)
        .Field("positionTemplate", &GameMidRoundWindow::positionTemplate, Need::Required)
        .Field("positionParent", &GameMidRoundWindow::positionParent, Need::Required)
        .Field("refreshRate", &GameMidRoundWindow::refreshRate);
    // A row of the mid-round list is a component of its own and needs its own entry. Its picture
    // is optional, but rank, name and score are required.
    r.Register<PlayerPosition>("PlayerPosition")
        .Field("profilePicture", &PlayerPosition::profilePicture)
        .Field("rankLabel", &PlayerPosition::rankLabel, Need::Required)
        .Field("nameLabel", &PlayerPosition::nameLabel, Need::Required)
        .Field("scoreLabel", &PlayerPosition::scoreLabel, Need::Required);
    // Everything but the id is required here: the three reward labels and the continue button.
    r.Register<GameVictoryWindow>("GameVictoryWindow")
        .Field("id", &Window::id)
        .Field("logicLabel", &GameVictoryWindow::logicLabel, Need::Required)
        .Field("gemsLabel", &GameVictoryWindow::gemsLabel, Need::Required)
        .Field("expLabel", &GameVictoryWindow::expLabel, Need::Required)
        .Field("continueButton", &GameVictoryWindow::continueButton, Need::Required);
}
