// ModeGameWindow: the family of mode windows ("Battle", "Versus", "TimeTrial"), each offering two ways
// into a match of its mode: the matchmaking queue and playing with a friend. BattleGameWindow,
// VersusGameWindow and TimeTrialGameWindow only name their mode.
#pragma once

#include "setup/Matchmaking.h"

#include "match/GameMember.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"
#include "shell/SlideWindow.h"

class ModeGameWindow : public Quarvel::UI::SlideWindow {
  public:
    static constexpr float fadeTime = 0.5f;

    // The game mode the queue asks for.
    virtual GameMode Mode() const = 0;

    void OnInitialized() override;
    void OnWindowOpened() override { Render(); }
    void UIUpdate() override { tickets.Refresh(ticketLabel.Get()); }
    // Labels, enabled states and click handlers, set afresh on every opening.
    void Render();

    Platform::WeakRef<Platform::Button> queueButton;
    Platform::WeakRef<Platform::Label> queueLabel;
    Platform::WeakRef<Platform::Label> ticketLabel;  // what a game costs the player, when the layout shows it
    Matchmaking::TicketNote tickets;
    // "teamButton" in Battle, "friendButton" in the others.
    Platform::WeakRef<Platform::Button> friendButton;
    Platform::WeakRef<Platform::Button> backButton;
};

class BattleGameWindow : public Platform::Component<BattleGameWindow, ModeGameWindow> {
  public:
    GameMode Mode() const override { return GameMode::Battle; }
};

class VersusGameWindow : public Platform::Component<VersusGameWindow, ModeGameWindow> {
  public:
    GameMode Mode() const override { return GameMode::Versus; }
};

class TimeTrialGameWindow : public Platform::Component<TimeTrialGameWindow, ModeGameWindow> {
  public:
    GameMode Mode() const override { return GameMode::TimeTrial; }
};
