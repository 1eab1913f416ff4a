// TeamComponents: the binding tables of the team screens.
#include "social/TeamComponents.h"

#include "social/TeamInviteWindow.h"
#include "social/TeamWindow.h"

#include "platform/ui/ComponentRegistry.h"

// Ties the field names used in layouts to the members of the team row and the two team windows.
// Fields marked Required are those a window cannot do its main job without; the rest may be absent
// from a layout.
void RegisterTeamComponents() {
    using Platform::Need;
    using Quarvel::UI::Window;
    auto& r = Platform::ComponentRegistry::Instance();
    // MemberRow binds the fields here because TeamButton adds no references of its own, only the
    // TeamMember it shows.
    MemberRow::BindFields(r.Register<TeamButton>("TeamButton"), "avatar", "crown");
    // chatLines and chatTemplate work as a pair: AddMessage draws nothing unless both are bound.
    r.Register<TeamWindow>("TeamWindow")
        .Field("id", &Window::id)
        .Field("createTeam", &TeamWindow::createTeam, Need::Required)
        .Field("teamUi", &TeamWindow::teamUi, Need::Required)
        .Field("memberParent", &TeamWindow::memberParent, Need::Required)
        .Field("memberTemplate", &TeamWindow::memberTemplate, Need::Required)
        .Field("createButton", &TeamWindow::createButton)
        .Field("inviteButton", &TeamWindow::inviteButton)
        .Field("leaveButton", &TeamWindow::leaveButton)
        .Field("playButton", &TeamWindow::playButton)
        .Field("waitPrompt", &TeamWindow::waitPrompt)
        .Field("backButton", &TeamWindow::backButton)
        .Field("chatLines", &TeamWindow::chatLines)
        .Field("chatTemplate", &TeamWindow::chatTemplate)
        .Field("chatInput", &TeamWindow::chatInput)
        .Field("sendButton", &TeamWindow::sendButton)
        .Field("chatError", &TeamWindow::chatError);
    r.Register<TeamInviteWindow>("TeamInviteWindow")
        .Field("id", &Window::id)
        .Field("inviterLabel", &TeamInviteWindow::inviterLabel, Need::Required)
        .Field("acceptButton", &TeamInviteWindow::acceptButton, Need::Required)
        .Field("rejectButton", &TeamInviteWindow::rejectButton, Need::Required);
}
