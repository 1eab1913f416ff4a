// LobbyComponents: the binding tables of the lobby and the game invitation.
#include "match/screens/LobbyComponents.h"

#include "match/screens/GameInviteWindow.h"
#include "match/screens/GameViewWindow.h"

#include "platform/ui/ComponentRegistry.h"

// Ties the names written in layout data to C++ members, so that the loader can build the lobby,
// its player entries and the invitation and fill in their fields. Each Register call opens one
// component's table, and the chained Field and Enum calls add entries to it. The strings are the
// contract with the layouts: renaming a member is free, but renaming a string means changing the
// layouts that use it.
void RegisterLobbyComponents() {
    using Platform::Need;
    using Quarvel::UI::Direction;
    using Quarvel::UI::SlideWindow;
    using Quarvel::UI::Window;
    auto& r = Platform::ComponentRegistry::Instance();
    // One table of words serves both windows and both ends of the slide, so "left" means the same
    // direction wherever it is written.
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    // MemberRow binds the fields of this entry; the two strings are the names under which the
    // layout gives the picture and the crown.
    MemberRow::BindFields(r.Register<PlayerButton>("PlayerButton"), "profilePicture", "leaderCrown");
    // The first entries point at members of Window and SlideWindow, since the lobby inherits its
    // id and its slide settings. The four buttons at the end carry no Need::Required mark, unlike
    // playButton.
    r.Register<GameViewWindow>("GameViewWindow")
        .Field("id", &Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType)
        .Field("playerTemplate", &GameViewWindow::playerTemplate, Need::Required)
        .Field("playerParent", &GameViewWindow::playerParent, Need::Required)
        .Field("chatInput", &GameViewWindow::chatInput, Need::Required)
        .Field("chatError", &GameViewWindow::chatError, Need::Required)
        .Field("chatTemplate", &GameViewWindow::chatTemplate, Need::Required)
        .Field("chatParent", &GameViewWindow::chatParent, Need::Required)
        .Field("gameType", &GameViewWindow::gameType, Need::Required)
        .Field("playButton", &GameViewWindow::playButton, Need::Required)
        .Field("waitPrompt", &GameViewWindow::waitPrompt, Need::Required)
        .Field("sendButton", &GameViewWindow::sendButton)
        .Field("inviteButton", &GameViewWindow::inviteButton)
        .Field("leaveButton", &GameViewWindow::leaveButton)
        .Field("backButton", &GameViewWindow::backButton);
    // Inherited fields are listed again because each component has its own table; nothing carries
    // over from the lobby's. Both answers to the invitation are marked as required.
    r.Register<GameInviteWindow>("GameInviteWindow")
        .Field("id", &Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType)
        .Field("nameLabel", &GameInviteWindow::nameLabel, Need::Required)
        .Field("modeLabel", &GameInviteWindow::modeLabel, Need::Required)
        .Field("acceptButton", &GameInviteWindow::acceptButton, Need::Required)
        .Field("rejectButton", &GameInviteWindow::rejectButton, Need::Required);
}
