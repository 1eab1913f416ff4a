// ChatWindow: the chat every signed-in player shares ("Chat"). Its panel slides up from below; the
// list keeps every line of the session, newest at the bottom, drawn through a few pooled rows (a
// PooledList on `lines`; without one, a row per line). Opening it clears the menu's badge.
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
#include "platform/ui/PooledList.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ChatWindow : public Platform::Component<ChatWindow, Quarvel::UI::SlideWindow> {
  public:
    void OnInitialized() override;
    void OnWindowOpened() override;
    void UIUpdate() override;

    void AddMessage(std::uint32_t senderId, const std::string& senderName, const std::string& message,
                    bool bot);
    // The send button: the typed text.
    void SendChat();
    // The lines of the session, shown or scrolled away.
    std::size_t LineCount() const;

    struct Line {
        std::uint32_t senderId = 0;
        std::string name;
        std::string message;
        bool bot = false;
    };
    // The session's lines, oldest first.
    const std::vector<Line>& Lines() const { return entries; }

    Platform::WeakRef<Platform::Node> lines;
    Platform::WeakRef<Platform::Node> lineTemplate;
    Platform::WeakRef<Platform::TextInput> input;
    Platform::WeakRef<Platform::Button> sendButton;
    Platform::WeakRef<Platform::Label> errorLabel;
    Platform::WeakRef<Platform::Button> backButton;
    Platform::WeakRef<Platform::ScrollView> scroll;
    ChatPace pace;

  private:
    // The pooled list on `lines`, its rows bound to `entries`; null for a layout without one.
    Platform::PooledList* List();

    std::vector<Line> entries;
    bool boundList = false;
};

// Writes the refusal's text into the label, or clears it; shared by every screen that sends chat.
void ShowChatRefusal(const Platform::WeakRef<Platform::Label>& label, ChatPace::Verdict verdict);
// The signed-in player's name as its own lines show it.
std::string LocalChatName();
// Points a chat panel's send button and its input's Return at `send`, and holds the input to a line's
// length; shared by the screens with a chat panel of their own.
void WireChatInput(const Platform::WeakRef<Platform::TextInput>& input,
                   const Platform::WeakRef<Platform::Button>& sendButton, const std::function<void()>& send);
// A line made from the template under `parent` and rendered by its ChatObject (not a bot's).
void AddChatLine(const Platform::WeakRef<Platform::Node>& parent,
                 const Platform::WeakRef<Platform::Node>& templ, std::uint32_t senderId,
                 const std::string& senderName, const std::string& message);
