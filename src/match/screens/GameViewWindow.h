// GameViewWindow: the lobby of a custom game ("GameView"): its players with the host's crown and the
// marks of those invited who have not joined, the mode, and the game's chat. The host starts the
// game and removes players; anyone invites more friends or leaves. PlayerButton is one player entry.
// Main thread only.
#pragma once

#include "match/GameMember.h"

#include "social/MemberRow.h"

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <string>

class PlayerButton : public Platform::Component<PlayerButton, MemberRow> {
  public:
    // `fetchProfile`: the profile's name and picture follow once it is loaded.
    void Render(const GameMember& member, bool fetchProfile = true);
};

class GameViewWindow : public Platform::Component<GameViewWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float fadeTime = 0.5f;

    struct Links {
        // The online-friend picker: shows it and calls back with the chosen friend's user id; the
        // second call closes it. Empty while this build has no picker.
        std::function<void(std::function<void(std::int64_t friendId)>)> pickFriend;
        std::function<void()> closePicker;
    };
    static Links& Hooks();

    // "Versus", "Time Trial", "Category - Science"; "Unknown!" for any other mode or an unknown
    // category.
    static std::string ModeText(GameMode mode, std::int32_t categoryId);

    void OnInitialized() override;
    void OnWindowOpened() override;

    void Render();
    void RenderList();
    // The entries of the controller's player list as it stands, hosts first.
    void ShowPlayers(bool fetchProfiles = true);
    void Clear();
    void AddMessage(std::int64_t senderId, const std::string& senderName, const std::string& message);
    void SendChat();
    void StartGame();
    void InviteFriend();
    static void InviteToGame(std::int64_t gameId, std::int64_t playerId, std::function<void()> onDone);
    void LeaveGame();
    std::size_t PlayerRows() const;

    Platform::WeakRef<Platform::Node> playerTemplate;
    Platform::WeakRef<Platform::Node> playerParent;
    Platform::WeakRef<Platform::TextInput> chatInput;
    Platform::WeakRef<Platform::Label> chatError;
    Platform::WeakRef<Platform::Node> chatTemplate;
    Platform::WeakRef<Platform::Node> chatParent;
    Platform::WeakRef<Platform::Label> gameType;
    Platform::WeakRef<Platform::Button> playButton;
    Platform::WeakRef<Platform::Node> waitPrompt;
    Platform::WeakRef<Platform::Button> sendButton;
    Platform::WeakRef<Platform::Button> inviteButton;
    Platform::WeakRef<Platform::Button> leaveButton;
    Platform::WeakRef<Platform::Button> backButton;
    // Off in pictures of the screen, which have no server to reload the game from.
    bool reloadOnRender = true;

  private:
    int generation = 0;  // a newer load's entries replace those of a load still under way
};
