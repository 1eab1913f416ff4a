// ModeGameWindow: the family of mode windows ("Battle", "Versus", "TimeTrial"), each offering two ways
// into a match of its mode: the matchmaking queue (alone, or as a team's leader with the team) and
// playing with a friend (a team with the friend in Battle, a custom game in the others).
// BattleGameWindow, VersusGameWindow and TimeTrialGameWindow name their mode and their friend flow.
#pragma once

#include "setup/Matchmaking.h"

#include "match/GameMember.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"
#include "shell/SlideWindow.h"
#include "social/Profile.h"

#include <cstddef>
#include <memory>

class ModeGameWindow : public Quarvel::UI::SlideWindow {
  public:
    static constexpr float fadeTime = 0.5f;

    // The game mode the queue asks for.
    virtual GameMode Mode() const = 0;
    // The most team members the mode takes into its queue; 0 for no limit.
    virtual std::size_t TeamLimit() const { return 0; }
    // What choosing a friend starts: a custom game of the mode with the friend invited (Battle forms
    // a team instead).
    virtual void PlayWith(std::shared_ptr<Profile> friendProfile);

    void OnInitialized() override;
    void OnWindowOpened() override { Render(); }
    void UIUpdate() override { tickets.Refresh(ticketLabel.Get()); }
    // Labels, enabled states and click handlers, set afresh on every opening.
    void Render();
    // The queue button's label and state for the player's team as it stands.
    void ShowQueueState();

    Platform::WeakRef<Platform::Button> queueButton;
    Platform::WeakRef<Platform::Label> queueLabel;
    Platform::WeakRef<Platform::Label> ticketLabel;  // what a game costs the player, when the layout shows it
    Matchmaking::TicketNote tickets;
    // "teamButton" in Battle, "friendButton" in the others.
    Platform::WeakRef<Platform::Button> friendButton;
    Platform::WeakRef<Platform::Button> backButton;

  private:
    int renders = 0;  // a member list loaded for an earlier opening is not shown
};

class BattleGameWindow : public Platform::Component<BattleGameWindow, ModeGameWindow> {
  public:
    GameMode Mode() const override { return GameMode::Battle; }
    void PlayWith(std::shared_ptr<Profile> friendProfile) override;
};

class VersusGameWindow : public Platform::Component<VersusGameWindow, ModeGameWindow> {
  public:
    GameMode Mode() const override { return GameMode::Versus; }
    std::size_t TeamLimit() const override { return 2; }
};

class TimeTrialGameWindow : public Platform::Component<TimeTrialGameWindow, ModeGameWindow> {
  public:
    GameMode Mode() const override { return GameMode::TimeTrial; }
};
