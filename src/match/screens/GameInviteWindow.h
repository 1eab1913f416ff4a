// GameInviteWindow: an invitation into a custom game ("GameInvite") with the inviter's name and the
// mode. Accepting may first mean leaving the player's team; declining leaves the game. Main thread
// only.
#pragma once

#include "match/GameMember.h"
#include "match/TriviaCategory.h"

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class GameInviteWindow : public Platform::Component<GameInviteWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float fadeTime = 0.5f;

    // The player's team, which lives apart from the match code; the composition root fills it in.
    struct Links {
        std::function<std::int64_t()> teamId;  // -1 without a team
        std::function<void()> clearTeam;
    };
    static Links& Hooks();

    void Render(std::int32_t gameId, const std::string& inviter, GameMode mode,
                std::shared_ptr<const TriviaCategory> category);
    void Accept();
    void Reject();
    // A refused join closes the invitation too, and tells the player why in the message box.
    void JoinGame(std::int32_t gameId);
    static std::string JoinRefusalText(const std::string& error);

    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Label> modeLabel;
    Platform::WeakRef<Platform::Button> acceptButton;
    Platform::WeakRef<Platform::Button> rejectButton;

    std::int32_t game = -1;

  private:
    static void ForgetGame(std::int64_t gameId);
};
