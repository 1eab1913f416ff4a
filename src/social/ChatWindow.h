// ChatWindow: the chat every signed-in player shares ("Chat"). Its panel slides up from below; the
// list keeps every line of the session, newest at the bottom. Opening it clears the menu's badge.
// Main thread only.
//
// Binding table (ChatComponents.cpp): required lines, lineTemplate, input, sendButton, errorLabel;
// backButton and scroll optional.
#pragma once

#include "social/ChatPace.h"

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <string>

class ChatWindow : public Platform::Component<ChatWindow, Quarvel::UI::SlideWindow> {
  public:
    void OnInitialized() override;
    void OnWindowOpened() override;
    void UIUpdate() override;

    void AddMessage(std::uint32_t senderId, const std::string& senderName, const std::string& message,
                    bool bot);
    // The send button: the typed text.
    void SendChat();
    // The rows shown, oldest first (the template left out).
    std::size_t LineCount() const;

    Platform::WeakRef<Platform::Node> lines;
    Platform::WeakRef<Platform::Node> lineTemplate;
    Platform::WeakRef<Platform::TextInput> input;
    Platform::WeakRef<Platform::Button> sendButton;
    Platform::WeakRef<Platform::Label> errorLabel;
    Platform::WeakRef<Platform::Button> backButton;
    Platform::WeakRef<Platform::ScrollView> scroll;
    ChatPace pace;
};

// Writes the refusal's text into the label, or clears it; shared by every screen that sends chat.
void ShowChatRefusal(const Platform::WeakRef<Platform::Label>& label, ChatPace::Verdict verdict);
// The signed-in player's name as its own lines show it.
std::string LocalChatName();
