// ChatWindow: the everyone channel's list and its sending rules.
#include "social/ChatWindow.h"

#include "social/ChatObject.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileManager.h"

#include "locale/Localization.h"
#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "shell/UIManager.h"

using Quarvel::UI::UIManager;

// Keeps the lines of the global chat screen and sends the player's own. Pushed lines and own lines
// both enter through AddMessage, which stores them in entries and then shows them through a pooled
// list, or as one new row each when the parent has no such list. SendChat cleans the input, asks
// the pace, shows the line locally and then sends it. The free functions at the top offer the
// label, name, input and row handling to callers that have no ChatWindow.
void ShowChatRefusal(const Platform::WeakRef<Platform::Label>& label, ChatPace::Verdict verdict) {
    auto* shown = label.Get();
    if (!shown) return;
    const auto key = ChatPace::ErrorKey(verdict);
    shown->SetText(key.empty() ? "" : Quarvel::Language::Localization::Instance().GetText(std::string(key)));
}

// The loaded profile's name comes first; until there is one, the stored account's name stands in.
std::string LocalChatName() {
    const auto local = ProfileManager::Instance().LocalProfile();
    return local ? local->name : Player::Instance().database.online.name;
}

// Call once per input: the button's old actions are removed, but onSubmit only gains one, so a
// second call would make Return send twice. The send function is copied into both events and must
// stay callable as long as they do.
void WireChatInput(const Platform::WeakRef<Platform::TextInput>& input,
                   const Platform::WeakRef<Platform::Button>& sendButton, const std::function<void()>& send) {
    if (auto* button = sendButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add(send);
    }
    if (auto* field = input.Get()) {
        field->characterLimit = static_cast<int>(ChatPace::MaxCharacters);
        field->onSubmit.Add([send](const std::string&) { send(); });
    }
}

// Makes a new row for each call and keeps no record of the line. The row is always rendered as a
// person's, so its name opens a profile unless the id is 0.
void AddChatLine(const Platform::WeakRef<Platform::Node>& parent,
                 const Platform::WeakRef<Platform::Node>& templ, std::uint32_t senderId,
                 const std::string& senderName, const std::string& message) {
    Platform::Node* under = parent.Get();
    Platform::Node* from = templ.Get();
    if (!under || !from) return;
    Platform::Node& row = from->Instantiate(*under);
    if (auto* line = row.GetComponent<ChatObject>()) {
        line->Render(senderId, senderName, message, false);
    } else {
        Platform::Log::Warning("Chat line template has no ChatObject; the line is not shown");
    }
}

void ChatWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    // The actions hold a weak reference, so one that runs after the window is gone finds null and
    // does nothing.
    const Platform::WeakRef<ChatWindow> self(this);
    if (auto* button = sendButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->SendChat();
        });
    }
    if (auto* field = input.Get()) {
        field->characterLimit = static_cast<int>(ChatPace::MaxCharacters);
        field->onSubmit.Add([self](const std::string&) {
            if (auto* window = self.Get()) window->SendChat();
        });
    }
    if (auto* button = backButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([] {
            UIManager::Instance().ToggleWindow("MainMenu", true, Quarvel::UI::DisableMode::Others, true,
                                               0.5f);
        });
    }
}

void ChatWindow::OnWindowOpened() {
    if (auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->SetChatNotifications(0);
    // Accepted has no error key, so this clears a refusal left from the last visit.
    ShowChatRefusal(errorLabel, ChatPace::Verdict::Accepted);
    // The newest lines, measured in the list's real size: lines that came before the screen was
    // first shown were placed against a list of no height, above its top.
    if (auto* view = scroll.Get()) {
        if (auto* canvas = GetNode().GetCanvas()) canvas->Layout();
        view->SetNormalizedPosition({0, 0});
        if (auto* list = List()) list->FollowView();
    }
}

void ChatWindow::UIUpdate() {
    // The period's clock stands still while the screen is closed.
    if (Active()) pace.Tick(Platform::FrameTime::Instance().Delta());
}

Platform::PooledList* ChatWindow::List() {
    Platform::Node* parent = lines.Get();
    auto* list = parent ? parent->GetComponent<Platform::PooledList>() : nullptr;
    // The binder is set once, on the first call that finds the list. It looks rows up by index in
    // entries, so a reused row gets the text of whichever line it now stands for.
    if (list && !boundList) {
        boundList = true;
        const Platform::WeakRef<ChatWindow> self(this);
        list->SetBinder([self](Platform::Node& row, std::size_t index) {
            auto* window = self.Get();
            auto* line = row.GetComponent<ChatObject>();
            if (!window || index >= window->entries.size()) return;
            if (!line) {
                Platform::Log::Warning("Chat line template has no ChatObject; the line is not shown");
                return;
            }
            const Line& entry = window->entries[index];
            line->Render(entry.senderId, entry.name, entry.message, entry.bot);
        });
    }
    return list;
}

void ChatWindow::AddMessage(std::uint32_t senderId, const std::string& senderName, const std::string& message,
                            bool bot) {
    Platform::Node* parent = lines.Get();
    Platform::Node* templ = lineTemplate.Get();
    if (!parent || !templ) return;
    // Stored before SetCount, because the binder reads entries by index and skips an index that is
    // not there yet.
    entries.push_back({senderId, senderName, message, bot});
    auto* list = List();
    if (list) {
        list->SetCount(entries.size());
    } else {
        Platform::Node& row = templ->Instantiate(*parent);
        // Makes the copy visible even when the template itself is kept inactive.
        row.SetActive(true);
        if (auto* line = row.GetComponent<ChatObject>()) {
            line->Render(senderId, senderName, message, bot);
        } else {
            Platform::Log::Warning("Chat line template has no ChatObject; the line is not shown");
        }
    }
    if (auto* view = scroll.Get()) view->SetNormalizedPosition({0, 0});
    if (list) list->FollowView();
}

// Counts stored lines, not row nodes, which a pooled list may reuse.
std::size_t ChatWindow::LineCount() const {
    return entries.size();
}

void ChatWindow::SendChat() {
    auto* field = input.Get();
    if (!field) return;
    // Cleaned before the offer, so the rules judge exactly the text that is sent. Input made only
    // of control characters becomes empty here and is refused as Empty, which shows no message.
    const std::string text = ChatPace::Clean(field->Text());
    const auto verdict = pace.Offer(text);
    ShowChatRefusal(errorLabel, verdict);
    // A refused line stays in the input, so the player can change it and try again.
    if (verdict != ChatPace::Verdict::Accepted) return;
    // The own line appears without waiting for the server, and the reply is ignored, so nothing
    // takes the line back if sending fails.
    AddMessage(Player::Instance().database.online.userId, LocalChatName(), text, false);
    field->SetText("");
    Quarvel::API::APIMessage(Quarvel::API::Messages::ChatGlobal, {{"message", text}})
        .Send([](const Quarvel::API::APIResponse&) {});
}
