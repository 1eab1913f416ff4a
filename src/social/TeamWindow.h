// TeamWindow: the player's team ("Team"). Without a team it offers to make one; with one it lists
// the members (leader first, crowns and pending marks), lets the leader invite friends, remove
// members and queue the team for Battle, and carries the team's chat. TeamButton is one member row.
// Main thread only.
//
// Binding table (TeamComponents.cpp): required createTeam, teamUi, memberParent, memberTemplate;
// the buttons, the wait prompt and the chat fields optional.
#pragma once

#include "social/ChatPace.h"
#include "social/MemberRow.h"
#include "social/TeamManager.h"

#include "shell/Window.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TeamButton : public Platform::Component<TeamButton, MemberRow> {
  public:
    // `fetchProfile`: the avatar (and the profile's own name) follow once the profile is loaded.
    void Render(const TeamMember& member, bool fetchProfile = true);

    TeamMember member;
};

class TeamWindow : public Platform::Component<TeamWindow, Quarvel::UI::Window> {
  public:
    static constexpr float fadeTime = 0.5f;

    struct Links {
        // The online-friend picker: shows it and calls back with the chosen friend's user id.
        // Empty while this build has no picker.
        std::function<void(std::function<void(std::int64_t friendId)>)> pickFriend;
    };
    static Links& Hooks();

    void OnInitialized() override;
    void OnWindowOpened() override;
    void UIUpdate() override;

    void Render();
    void RenderList();
    // The rows of a loaded list, leaders first; the play button or the wait prompt by the player's role.
    void ShowMembers(std::vector<TeamMember> members, bool fetchProfiles = true);
    void CreateTeam();
    void LeaveTeam();
    void InviteFriend();
    // Invites a friend into the current team, making one first when there is none.
    void InviteChosen(std::int64_t friendId);
    static void InviteToParty(std::int64_t teamId, std::int64_t playerId, std::function<void()> onDone);
    void EnterBattle();
    void SendChat();
    void AddMessage(std::uint32_t senderId, const std::string& senderName, const std::string& message);
    std::size_t MemberRows() const;

    Platform::WeakRef<Platform::Node> createTeam;
    Platform::WeakRef<Platform::Node> teamUi;
    Platform::WeakRef<Platform::Node> memberParent;
    Platform::WeakRef<Platform::Node> memberTemplate;
    Platform::WeakRef<Platform::Button> createButton;
    Platform::WeakRef<Platform::Button> inviteButton;
    Platform::WeakRef<Platform::Button> leaveButton;
    Platform::WeakRef<Platform::Button> playButton;
    Platform::WeakRef<Platform::Node> waitPrompt;
    Platform::WeakRef<Platform::Button> backButton;
    Platform::WeakRef<Platform::Node> chatLines;
    Platform::WeakRef<Platform::Node> chatTemplate;
    Platform::WeakRef<Platform::TextInput> chatInput;
    Platform::WeakRef<Platform::Button> sendButton;
    Platform::WeakRef<Platform::Label> chatError;
    ChatPace pace;

  private:
    int generation = 0;  // a newer load's rows replace those of a load still under way
};
