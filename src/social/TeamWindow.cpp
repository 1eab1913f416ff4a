// TeamWindow: the team screen, its member rows and its chat.
#include "social/TeamWindow.h"

#include "social/ChatObject.h"
#include "social/ChatWindow.h"
#include "social/FriendViews.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileManager.h"

#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "setup/Matchmaking.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

namespace {

using FriendViews::Show;
using FriendViews::ShowButton;
using FriendViews::Wire;

// Draws the team screen from the id and role held by TeamManager and sends the player's actions to
// the server. Opening the window or a team notice leads to Render, which picks the panel; with a
// team, RenderList loads the members and ShowMembers rebuilds the rows, each drawn by TeamButton.
// Replies can outlive the window, so callbacks hold a weak reference and test it, while the team
// id goes to TeamManager whether or not the window is still there. Chat is separate: SendChat
// passes text through ChatPace, and AddMessage draws both sent and received lines.
std::int64_t LocalId() {
    const auto local = ProfileManager::Instance().LocalProfile();
    return local ? local->id : static_cast<std::int64_t>(Player::Instance().database.online.userId);
}

}  // namespace

void TeamButton::Render(const TeamMember& shown, bool fetchProfile) {
    member = shown;
    auto& team = TeamManager::Instance();
    // Both ids are fixed when the row is drawn, so a later press removes this player from this
    // team even if TeamManager has moved on.
    const auto teamId = team.TeamId();
    const auto userId = member.userId;
    // The remove action is offered only to a leader and not on the leader's own row: for leader 5
    // with rows 5 and 8, only row 8 gets it. This relies on the role that Load sets before the
    // rows are built.
    Show({userId, member.name, member.role == TeamRole::Leader, !member.accepted,
          team.role == TeamRole::Leader && userId != LocalId(), fetchProfile},
         [teamId, userId] {
             SendKick(Messages::PartyKick, {{"party", teamId}, {"player", userId}}, userId, "team", [] {
                 // Found by name again, because the row that sent the request may have been
                 // replaced by a newer list.
                 auto* window = UIManager::Instance().GetWindow<TeamWindow>("Team");
                 if (window && window->Active()) window->Render();
             });
         });
    Log::Info("Rendered TeamButton");
}

TeamWindow::Links& TeamWindow::Hooks() {
    static Links* links = new Links();  // never torn down, like the other single instances
    return *links;
}

void TeamWindow::OnInitialized() {
    const Platform::WeakRef<TeamWindow> self(this);
    // Turns a method into a button callback that does nothing once the window is gone.
    const auto call = [self](void (TeamWindow::*action)()) {
        return [self, action] {
            if (auto* window = self.Get()) (window->*action)();
        };
    };
    Wire(createButton, call(&TeamWindow::CreateTeam));
    Wire(inviteButton, call(&TeamWindow::InviteFriend));
    Wire(leaveButton, call(&TeamWindow::LeaveTeam));
    Wire(playButton, call(&TeamWindow::EnterBattle));
    Wire(sendButton, call(&TeamWindow::SendChat));
    Wire(backButton,
         [] { UIManager::Instance().ToggleWindow("MainMenu", true, DisableMode::Others, true, fadeTime); });
    if (auto* input = chatInput.Get()) {
        // The field stops typing at the same limit that ChatPace uses, so the two cannot drift
        // apart.
        input->characterLimit = static_cast<int>(ChatPace::MaxCharacters);
        // Submitting from the keyboard takes the same path as the send button, with the same
        // pacing.
        input->onSubmit.Add([self](const std::string&) {
            if (auto* window = self.Get()) window->SendChat();
        });
    }
}

void TeamWindow::OnWindowOpened() {
    if (auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->SetPartyChatNotifications(0);
    // Passing Accepted takes away a refusal left from the last time the window was open.
    ShowChatRefusal(chatError, ChatPace::Verdict::Accepted);
    Render();
}

void TeamWindow::UIUpdate() {
    // Time counts for the chat pace only while the window is active; a hidden window leaves it
    // where it was.
    if (Active()) pace.Tick(Platform::FrameTime::Instance().Delta());
}

void TeamWindow::Render() {
    // Decided from the id alone, so the right panel appears at once and the rows follow when the
    // load is answered.
    const bool has = TeamManager::Instance().HasTeam();
    Show(teamUi, has);
    Show(createTeam, !has);
    if (has) RenderList();
}

std::size_t TeamWindow::MemberRows() const {
    return MemberRow::Rows(memberParent.Get(), memberTemplate.Get());
}

void TeamWindow::RenderList() {
    // Numbers each load so that only the newest may draw. If loads 3 and 4 overlap, the reply to 3
    // is dropped whichever arrives first, and an old list cannot replace a new one.
    const int load = ++generation;
    const Platform::WeakRef<TeamWindow> self(this);
    TeamManager::Instance().Load([self, load](std::optional<std::vector<TeamMember>> members) {
        auto* window = self.Get();
        if (!window || !members || load != window->generation) return;
        window->ShowMembers(std::move(*members));
    });
}

void TeamWindow::ShowMembers(std::vector<TeamMember> members, bool fetchProfiles) {
    Log::Info("Members: {}", members.size());
    Show(teamUi, true);
    Show(createTeam, false);
    TeamManager::SortByRole(members);
    // The panels are already switched here, but without both nodes the rows, play button and wait
    // prompt stay as they were.
    if (!memberParent.Get() || !memberTemplate.Get()) return;
    MemberRow::Rebuild<TeamButton>(memberParent.Get(), memberTemplate.Get(), members, fetchProfiles);
    const auto localId = LocalId();
    // Read from the list passed in, not from TeamManager's role. A player who is not in the list
    // counts as no leader and sees the wait prompt.
    bool leader = false;
    for (const auto& member : members)
        if (member.userId == localId) leader = member.role == TeamRole::Leader;
    ShowButton(playButton, leader);
    Show(waitPrompt, !leader);
}

void TeamWindow::CreateTeam() {
    const Platform::WeakRef<TeamWindow> self(this);
    APIMessage(Messages::PartyCreate).Send([self](const APIResponse& reply) {
        if (reply.isError) {
            // Only this refusal is explained to the player; other errors leave the screen as it
            // is.
            if (reply.error != "error/ingame") return;
            if (auto* box = UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message"))
                box->ShowOkay("In Game",
                              "You cannot create a team when you're in a game. Please leave your game first!",
                              "Ok");
            return;
        }
        const auto id = DataReader::Int64(DataReader::Data(reply), "id");
        if (!id) {
            Log::Warning("A made team without its id; the player stays without a team");
            return;
        }
        TeamManager::Instance().teamId = *id;
        if (auto* window = self.Get()) window->Render();
    });
}

void TeamWindow::LeaveTeam() {
    auto* box = UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message");
    // Without the message window there is no way to confirm, so nothing is sent.
    if (!box) return;
    const Platform::WeakRef<TeamWindow> self(this);
    box->ShowYesNo(
        "Leave Team?", "Are you sure you want to leave this team?",
        [self] {
            // The id is read when the player presses Yes, not when the question appears.
            APIMessage(Messages::PartyLeave, {{"party", TeamManager::Instance().TeamId()}})
                .Send([self](const APIResponse&) {
                    // Has to come before Render, which chooses its panel by whether a team id is
                    // still held.
                    TeamManager::Instance().ClearTeam();
                    if (auto* window = self.Get()) window->Render();
                });
        },
        "Yes", nullptr, "No");
}

void TeamWindow::InviteFriend() {
    // The reference stays valid because Hooks returns one object that is never destroyed.
    auto& pick = Hooks().pickFriend;
    if (!pick) {
        Log::Warning("No friend picker in this build yet to invite a friend");
        return;
    }
    const Platform::WeakRef<TeamWindow> self(this);
    pick([self](std::int64_t friendId) {
        if (auto* window = self.Get()) window->InviteChosen(friendId);
    });
}

void TeamWindow::InviteChosen(std::int64_t friendId) {
    auto& team = TeamManager::Instance();
    if (team.HasTeam()) {
        InviteToParty(team.TeamId(), friendId, nullptr);
        return;
    }
    const Platform::WeakRef<TeamWindow> self(this);
    // The invitation needs the new team's id, so it waits for this reply. A refusal and a reply
    // without an id both end the chain with nobody invited.
    APIMessage(Messages::PartyCreate).Send([self, friendId](const APIResponse& reply) {
        const auto id = reply.isError ? std::nullopt : DataReader::Int64(DataReader::Data(reply), "id");
        if (!id) return;
        TeamManager::Instance().teamId = *id;
        // Rendering waits for the invitation's reply, so the member list is requested after the
        // server has handled it.
        InviteToParty(*id, friendId, [self] {
            if (auto* window = self.Get(); window && window->Active()) window->Render();
        });
    });
}

void TeamWindow::InviteToParty(std::int64_t teamId, std::int64_t playerId, std::function<void()> onDone) {
    APIMessage(Messages::PartyInvite, {{"party", teamId}, {"player", playerId}})
        .Send([onDone = std::move(onDone)](const APIResponse&) {
            if (onDone) onDone();
        });
}

void TeamWindow::EnterBattle() {
    APIMessage(Messages::MatchmakingQueue, {{"mode", 1}}).Send([](const APIResponse& reply) {
        if (reply.isError || reply.type != Quarvel::API::Replies::MatchmakingQueued) return;
        // Copied before the queue window opens, so the ticket data is in place when it appears.
        Matchmaking::CopyTickets(reply);
        auto& ui = UIManager::Instance();
        if (ui.GetWindow("Queue")) ui.ToggleWindow("Queue", true, DisableMode::None, true, fadeTime);
    });
}

void TeamWindow::AddMessage(std::uint32_t senderId, const std::string& senderName,
                            const std::string& message) {
    Platform::Node* parent = chatLines.Get();
    Platform::Node* templ = chatTemplate.Get();
    if (!parent || !templ) return;
    Platform::Node& row = templ->Instantiate(*parent);
    if (auto* line = row.GetComponent<ChatObject>()) line->Render(senderId, senderName, message, false);
}

void TeamWindow::SendChat() {
    auto* field = chatInput.Get();
    if (!field) return;
    const std::string text = ChatPace::Clean(field->Text());
    const auto verdict = pace.Offer(text);
    // Shown for every verdict, so an accepted line also clears the previous refusal. A refused
    // text stays in the field for the player to change.
    ShowChatRefusal(chatError, verdict);
    if (verdict != ChatPace::Verdict::Accepted) return;
    // The player's own line is drawn at once, without waiting for the server.
    AddMessage(Player::Instance().database.online.userId, LocalChatName(), text);
    field->SetText("");
    APIMessage(Messages::ChatParty, {{"party", TeamManager::Instance().TeamId()}, {"message", text}})
        .Send([](const APIResponse&) {});
}
