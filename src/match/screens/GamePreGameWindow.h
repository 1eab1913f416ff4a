// GamePreGameWindow: the waiting screen before the first question ("GamePreGame"), with the match's
// chat strip: the players' lines, and a sliding panel to write one. A line goes out by the rules of
// every chat screen (ChatPace): cleaned, six to a 30-second period, none with a blocked word.
#pragma once

#include "social/ChatPace.h"

#include "shell/Window.h"

#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include "effects/TweenSlot.h"

#include <cstdint>
#include <string>

class GamePreGameWindow : public Platform::Component<GamePreGameWindow, Quarvel::UI::Window> {
  public:
    void OnInitialized() override;
    void OnWindowOpened() override;
    void UIUpdate() override;

    // Destroys every chat line.
    void Clear();
    // One line of the match's chat.
    void AddMessage(std::int64_t senderId, const std::string& senderName, const std::string& message);
    // The send button: the input's text.
    void SendChat();
    void SendChat(const std::string& message);
    // The chat button: slides the writing panel open or shut.
    void ToggleChat();

    Platform::WeakRef<Platform::TextInput> chatInput;
    Platform::WeakRef<Platform::Label> chatError;
    Platform::WeakRef<Platform::Node> chatTemplate;
    Platform::WeakRef<Platform::Node> chatParent;
    Platform::WeakRef<Platform::Node> animTarget;
    Platform::Ease easeType = Platform::Ease::OutCubic;
    Platform::Vec2 defaultPosition{0, -700};
    Platform::Vec2 targetPosition{0, 0};
    float fadeTime = 0.35f;
    Platform::WeakRef<Platform::Button> chatButton;
    Platform::WeakRef<Platform::Button> sendButton;
    Platform::WeakRef<Platform::Label> modeLabel;
    // The match's players as name chips, redrawn on every opening.
    Platform::WeakRef<Platform::Node> playerTemplate;
    Platform::WeakRef<Platform::Node> playerParent;

    // The layout's tunables of the pace, taken on at start.
    std::int32_t messageCap = 5;
    std::int32_t messageDuration = 30;

    bool opened = false;
    ChatPace pace;

  private:
    Platform::WeakRef<Platform::Node> Panel();
    Quarvel::UI::TweenSlot slide;
};
