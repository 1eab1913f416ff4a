// TeamManager: team loads and the team pushes.
#include "social/TeamManager.h"

#include "social/ChatManager.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileManager.h"
#include "social/TeamInviteWindow.h"
#include "social/TeamWindow.h"

#include "match/GameManager.h"
#include "match/screens/GameQuestionWindow.h"
#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "setup/Matchmaking.h"
#include "setup/PlayWithFriend.h"
#include "shell/UIManager.h"

#include <algorithm>

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

// Keeps the player's team id and role for the team screen, the invitation and the setup windows,
// and turns server pushes into changes on screen. The constructor connects everything: three push
// handlers, the party chat route and the PlayWithFriend links, so none of them works until
// Instance has been called once. Member lists are not stored; Load asks for them afresh, updates
// the role on the way and hands the list to its caller. A teamId of -1 means no team, and callers
// outside this class also write that field directly.
TeamManager& TeamManager::Instance() {
    static TeamManager* manager = new TeamManager();  // never torn down, like the other single instances
    return *manager;
}

TeamManager::TeamManager() {
    auto& link = Quarvel::API::API::Instance();
    link.RegisterHandler(Messages::PartyInvite, [this](const APIResponse& push) { OnInvite(push); });
    link.RegisterHandler(Messages::PartyUpdate, [this](const APIResponse& push) { OnUpdate(push); });
    link.RegisterHandler(Messages::PartyAnswer, [this](const APIResponse& push) { OnAnswer(push); });
    // The window is looked up for each line, so chat that arrives while no team window exists is
    // dropped here.
    ChatManager::Instance().Route(ChatManager::Channel::Party, [](const ChatManager::Line& line) {
        if (auto* team = UIManager::Instance().GetWindow<TeamWindow>("Team"))
            team->AddMessage(line.sender, line.name, line.message);
    });
    // The setup windows read and change the team through these.
    auto& links = PlayWithFriend::Team();
    links.teamId = [this] { return teamId; };
    links.leader = [this] { return role == TeamRole::Leader; };
    links.clear = [this] { ClearTeam(); };
    links.lead = [this](std::int64_t id) {
        teamId = id;
        role = TeamRole::Leader;  // the one who made it
    };
    links.countMembers = [this](std::function<void(std::optional<std::size_t>)> counted) {
        Load([counted = std::move(counted)](std::optional<std::vector<TeamMember>> members) {
            // A refused load is passed on as no value, which keeps it apart from a team counted as
            // 0 members.
            counted(members ? std::optional<std::size_t>(members->size()) : std::nullopt);
        });
    };
}

std::vector<TeamMember> TeamManager::ReadMembers(const APIResponse& reply) {
    std::vector<TeamMember> members;
    const auto& data = DataReader::Data(reply);
    const auto players = data.is_object() ? data.find("players") : data.end();
    // The tests run in this order so that players is dereferenced only when it points into an
    // object. A bad reply gives an empty list, not an error, so the caller still gets its
    // callback.
    if (!data.is_object() || players == data.end() || !players->is_array()) {
        Log::Warning("A team load without its players; the team is shown empty");
        return members;
    }
    for (const auto& player : *players) {
        const auto id = player.is_object() ? DataReader::Int64(player, "id") : std::nullopt;
        if (!id) {
            Log::Warning("A team member without a user id was left out");
            continue;
        }
        TeamMember member;
        member.userId = *id;
        member.name = DataReader::String(player, "name", "");
        // Only rank 0 makes a leader: ranks 0, 1 and 2 become Leader, Member and Member. The
        // fallback of 1 means a row without a rank never gains leader rights.
        member.role = DataReader::Int64(player, "rank", 1) == 0 ? TeamRole::Leader : TeamRole::Member;
        member.accepted = DataReader::Bool(player, "accepted", false);
        members.push_back(std::move(member));
    }
    return members;
}

void TeamManager::SortByRole(std::vector<TeamMember>& members) {
    // The cast compares Leader as 0 and Member as 1. With member A, leader B and member C the
    // result is B, A, C; a plain sort could also give B, C, A.
    std::stable_sort(members.begin(), members.end(), [](const TeamMember& a, const TeamMember& b) {
        return static_cast<int>(a.role) < static_cast<int>(b.role);
    });
}

void TeamManager::Load(Loaded onLoaded) {
    // Capturing this is enough because the manager is never destroyed. The id sent is the one held
    // at the time of the call.
    APIMessage(Messages::PartyLoad, {{"party", teamId}}).Send([this, onLoaded](const APIResponse& reply) {
        if (reply.isError) {
            // Forgotten before the callback runs, so HasTeam is already false for whoever hears of
            // the refusal.
            teamId = -1;
            if (onLoaded) onLoaded(std::nullopt);
            return;
        }
        if (reply.type != Quarvel::API::Replies::PartyLoaded) return;
        auto members = ReadMembers(reply);
        const auto local = ProfileManager::Instance().LocalProfile();
        // Until the profile has loaded, the id saved with the account stands in for it.
        const std::int64_t self =
            local ? local->id : static_cast<std::int64_t>(Player::Instance().database.online.userId);
        for (const auto& member : members) {
            // Set before onLoaded runs, because the rows built there read role to decide who may
            // remove members. A list without the player leaves the earlier role in place.
            if (member.userId == self) role = member.role;
            Log::Info("Added new Member to Team: {}", member.userId);
        }
        if (onLoaded) onLoaded(std::move(members));
    });
}

void TeamManager::ClearTeam() {
    teamId = -1;
    // A player still in a game keeps the way back to it.
    if (auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->ShowReturnToGame(Trivia::GameManager::Instance().HasGame());
}

void TeamManager::OnInvite(const APIResponse& push) {
    const auto& data = DataReader::Data(push);
    const auto party = DataReader::Int32(data, "party");
    // Tests whether the id is present, not its value, so a team with id 0 would pass.
    if (!party) {
        Log::Warning("A team invitation without its team was dropped");
        return;
    }
    auto& ui = UIManager::Instance();
    auto* invite = ui.GetWindow<TeamInviteWindow>("TeamInvite");
    if (!invite) {
        Log::Warning("No window TeamInvite to show the invitation to team {}", *party);
        return;
    }
    // Filled in before the window opens, so its buttons answer for this team and not for the one
    // in an earlier invitation.
    invite->Render(*party, DataReader::String(data, "sender", ""));
    ui.ToggleWindow("TeamInvite", true, DisableMode::None, true, fadeTime);
}

void TeamManager::OnUpdate(const APIResponse& push) {
    const auto& data = DataReader::Data(push);
    const std::string type = DataReader::String(data, "type", "");
    auto& ui = UIManager::Instance();
    if (type == "joined" || type == "left" || type == "invited" || type == "kicked" || type == "rejected") {
        auto* team = ui.GetWindow<TeamWindow>("Team");
        // The notice does not carry the list, so the screen loads it again. A hidden window is
        // skipped because opening it renders anyway.
        if (team && team->Active()) team->Render();
    } else if (type == "queued" || type == "dequeued") {
        // The ticket data is taken over even when no "Queue" window exists to show it.
        Matchmaking::CopyTickets(push);
        if (ui.GetWindow("Queue"))
            ui.ToggleWindow("Queue", type == "queued", DisableMode::None, true, fadeTime);
    } else if (type == "disbanded") {
        teamId = -1;
        if (ui.GetWindow("Team")) ui.ToggleWindow("Team", false, DisableMode::None, true, fadeTime);
    } else {
        Log::Info("Team notice \"{}\" ignored", type);
    }
}

void TeamManager::OnAnswer(const APIResponse& push) {
    const auto& data = DataReader::Data(push);
    const auto answer = DataReader::Int32(data, "answer");
    const auto player = DataReader::Int64(data, "player");
    const auto score = DataReader::Int32(data, "score");
    if (!answer || !player || !score) {
        Log::Warning("A teammate's answer without its answer, player or score was dropped");
        return;
    }
    ProfileManager::Instance().GetProfile(
        *player, [answer = *answer, score = *score](std::shared_ptr<Profile> profile) {
            // Looked up only now, because the question screen may have closed while the profile
            // was loading.
            auto* screen = Trivia::GameManager::Instance().QuestionScreen();
            if (!screen || !profile) return;
            for (const auto& item : screen->answerItems) {
                auto* row = item.Get();
                const auto* shown = row ? row->Answer() : nullptr;
                if (!shown) continue;
                Log::Info("Processing Answer {} : {}", answer, shown->id);
                // The match is by answer id, not by position: with rows 4, 7 and 9, an answer of 7
                // puts the teammate on the second row.
                if (shown->id == answer) row->AddProfile(profile, score);
            }
        });
}
