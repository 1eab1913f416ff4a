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

void Wire(Platform::WeakRef<Platform::Button>& ref, std::function<void()> action) {
    if (auto* button = ref.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add(std::move(action));
    }
}

void Show(const Platform::WeakRef<Platform::Node>& node, bool shown) {
    if (auto* n = node.Get()) n->SetActive(shown);
}

void ShowButton(const Platform::WeakRef<Platform::Button>& button, bool shown) {
    if (auto* b = button.Get()) b->GetNode().SetActive(shown);
}

std::int64_t LocalId() {
    const auto local = ProfileManager::Instance().LocalProfile();
    return local ? local->id : static_cast<std::int64_t>(Player::Instance().database.online.userId);
}

}  // namespace

void TeamButton::Render(const TeamMember& shown, bool fetchProfile) {
    member = shown;
    if (auto* label = nameLabel.Get()) label->SetText(member.name);
    Show(crown, member.role == TeamRole::Leader);
    Show(pending, !member.accepted);
    auto& team = TeamManager::Instance();
    const bool mayKick = team.role == TeamRole::Leader && member.userId != LocalId();
    ShowButton(kickButton, mayKick);
    const auto teamId = team.TeamId();
    const auto userId = member.userId;
    Wire(kickButton, [teamId, userId] {
        // The server's "kicked" notice redraws the list. A refusal (the member left meanwhile) asks
        // for the list as the server has it now.
        APIMessage(Messages::PartyKick, {{"party", teamId}, {"player", userId}})
            .Send([userId](const APIResponse& reply) {
                if (!reply.isError) return;
                Log::Info("Removing {} from the team refused: {}", userId, reply.error);
                auto* team = UIManager::Instance().GetWindow<TeamWindow>("Team");
                if (team && team->Active()) team->Render();
            });
    });
    Wire(profileButton, [userId] {
        if (auto& load = MainMenuWindow::Hooks().loadProfile) {
            load(userId);
        } else {
            Log::Warning("No profile screen in this build yet to load player {}", userId);
        }
        auto& ui = UIManager::Instance();
        if (ui.GetWindow("Profile"))
            ui.ToggleWindow("Profile", true, DisableMode::None, true, TeamWindow::fadeTime);
    });
    Log::Info("Rendered TeamButton");
    if (!fetchProfile) return;
    const Platform::WeakRef<TeamButton> self(this);
    ProfileManager::Instance().GetProfile(
        userId,
        [self](std::shared_ptr<Profile> profile) {
            auto* row = self.Get();
            if (!row || !profile) return;
            if (auto* label = row->nameLabel.Get(); label && !profile->name.empty())
                label->SetText(profile->name);
            FriendViews::ShowAvatar(row->avatar, profile);
        },
        false, true);
}

TeamWindow::Links& TeamWindow::Hooks() {
    static Links* links = new Links();  // never torn down, like the other single instances
    return *links;
}

void TeamWindow::OnInitialized() {
    const Platform::WeakRef<TeamWindow> self(this);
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
        input->characterLimit = static_cast<int>(ChatPace::MaxCharacters);
        input->onSubmit.Add([self](const std::string&) {
            if (auto* window = self.Get()) window->SendChat();
        });
    }
}

void TeamWindow::OnWindowOpened() {
    if (auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->SetPartyChatNotifications(0);
    ShowChatRefusal(chatError, ChatPace::Verdict::Accepted);
    Render();
}

void TeamWindow::UIUpdate() {
    if (Active()) pace.Tick(Platform::FrameTime::Instance().Delta());
}

void TeamWindow::Render() {
    const bool has = TeamManager::Instance().HasTeam();
    Show(teamUi, has);
    Show(createTeam, !has);
    if (has) RenderList();
}

std::size_t TeamWindow::MemberRows() const {
    const Platform::Node* parent = memberParent.Get();
    if (!parent) return 0;
    std::size_t count = 0;
    for (const auto& child : parent->Children()) count += child.get() != memberTemplate.Get() ? 1 : 0;
    return count;
}

void TeamWindow::RenderList() {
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
    Platform::Node* parent = memberParent.Get();
    Platform::Node* templ = memberTemplate.Get();
    if (!parent || !templ) return;
    for (const auto& child : parent->Children())
        if (child.get() != templ) child->Destroy();
    const auto localId = LocalId();
    bool leader = false;
    for (const auto& member : members) {
        Platform::Node& row = templ->Instantiate(*parent);
        if (auto* button = row.GetComponent<TeamButton>()) button->Render(member, fetchProfiles);
        if (member.userId == localId) leader = member.role == TeamRole::Leader;
    }
    ShowButton(playButton, leader);
    Show(waitPrompt, !leader);
}

void TeamWindow::CreateTeam() {
    const Platform::WeakRef<TeamWindow> self(this);
    APIMessage(Messages::PartyCreate).Send([self](const APIResponse& reply) {
        if (reply.isError) {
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
    if (!box) return;
    const Platform::WeakRef<TeamWindow> self(this);
    box->ShowYesNo(
        "Leave Team?", "Are you sure you want to leave this team?",
        [self] {
            APIMessage(Messages::PartyLeave, {{"party", TeamManager::Instance().TeamId()}})
                .Send([self](const APIResponse&) {
                    TeamManager::Instance().ClearTeam();
                    if (auto* window = self.Get()) window->Render();
                });
        },
        "Yes", nullptr, "No");
}

void TeamWindow::InviteFriend() {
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
    APIMessage(Messages::PartyCreate).Send([self, friendId](const APIResponse& reply) {
        const auto id = reply.isError ? std::nullopt : DataReader::Int64(DataReader::Data(reply), "id");
        if (!id) return;
        TeamManager::Instance().teamId = *id;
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
    ShowChatRefusal(chatError, verdict);
    if (verdict != ChatPace::Verdict::Accepted) return;
    AddMessage(Player::Instance().database.online.userId, LocalChatName(), text);
    field->SetText("");
    APIMessage(Messages::ChatParty, {{"party", TeamManager::Instance().TeamId()}, {"message", text}})
        .Send([](const APIResponse&) {});
}
