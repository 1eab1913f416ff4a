// TeamInviteWindow: the invitation's two answers.
#include "social/TeamInviteWindow.h"

#include "social/Invitation.h"
#include "social/TeamManager.h"

#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "shell/UIManager.h"

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

// Shows one invitation and answers it for the team id kept in party, so Render has to run before
// Accept or Reject. Accept moves on to the team screen only once the server confirms the join.
void TeamInviteWindow::Render(std::int32_t partyId, const std::string& inviter) {
    party = partyId;
    Invitation::Show(*this, inviterLabel, inviter);
}

void TeamInviteWindow::Accept() {
    // Copied because a newer invitation can overwrite party before the reply comes.
    const auto partyId = party;
    APIMessage(Messages::PartyJoin, {{"party", partyId}}).Send([partyId](const APIResponse& reply) {
        if (reply.isError || reply.type != Quarvel::API::Replies::PartyJoined) return;
        // Set before "Team" opens, since opening renders from this id and -1 would show the offer
        // to make a team.
        TeamManager::Instance().teamId = partyId;
        auto& ui = UIManager::Instance();
        ui.ToggleWindow("TeamInvite", false, DisableMode::None, true, fadeTime);
        ui.ToggleWindow("Team", true, DisableMode::None, true, fadeTime);
    });
}

void TeamInviteWindow::Reject() {
    Invitation::Decline(Messages::PartyReject, {{"party", party}}, Quarvel::API::Replies::PartyRejected,
                        "TeamInvite");
}
