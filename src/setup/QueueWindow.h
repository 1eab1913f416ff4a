// QueueWindow: the matchmaking queue ("Queue"), open while the player waits for a match. It shows how
// many players wait, asking the server every `refreshRate` seconds, and lets the player leave. The
// match controller closes it when the server has found a game.
#pragma once

#include "shell/Window.h"

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

class QueueWindow : public Platform::Component<QueueWindow, Quarvel::UI::Window> {
  public:
    static constexpr float fadeTime = 0.5f;

    void OnInitialized() override;
    void OnWindowOpened() override;
    // The panel rises from below the screen to its place, and sinks back on the way out.
    void EntryAnimation(float fadeTime, std::function<void()> onDone) override;
    void ExitAnimation(float fadeTime, std::function<void()> onDone) override;
    void UIUpdate() override;

    // The leave button: out of the queue once the server confirms, with the ticket given back.
    void LeaveQueue();

    Platform::WeakRef<Platform::Node> animTarget;
    Platform::Vec2 defaultPosition;
    Platform::Ease easeType = Platform::Ease::OutCubic;
    float refreshRate = 3;  // seconds between count polls
    float timer = 0;
    Platform::WeakRef<Platform::Label> playerCount;
    Platform::WeakRef<Platform::Button> leaveButton;
    // While set the count poll rests. Nothing in the client sets it; a layout may.
    bool gameFound = false;

  private:
    Platform::Vec2 BelowScreen() const;
    void PollCount();
    Quarvel::UI::TweenSlot animation;
};
