// GamePreGameWindow: the waiting screen's chat strip and its pace.
#include "match/screens/GamePreGameWindow.h"

#include "match/GameManager.h"

#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "social/ChatWindow.h"

// Sets up the waiting screen and carries its chat both ways. OnInitialized shuts the panel, hands
// the layout's limits to the pace and wires the buttons; OnWindowOpened redraws the mode and the
// player chips. Typed text goes from SendChat through the pace, and an accepted line is drawn by
// AddMessage and then sent to the match. UIUpdate has to keep ticking the pace, which measures its
// period by that time.
void GamePreGameWindow::OnInitialized() {
    if (!animTarget.Get())
        Platform::Log::Warning("GamePreGame has no chat panel to slide; the window slides");
    if (auto* panel = Panel().Get()) panel->SetAnchoredPosition(defaultPosition);
    opened = false;
    // Copied once here, so later changes to the window's two fields do not reach the pace.
    pace.messageCap = messageCap;
    pace.messageDuration = messageDuration;
    const Platform::WeakRef<GamePreGameWindow> self(this);
    if (auto* button = chatButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->ToggleChat();
        });
    }
    if (auto* button = sendButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->SendChat();
        });
    }
    if (auto* input = chatInput.Get()) {
        input->characterLimit = static_cast<int>(ChatPace::MaxCharacters);
        // Submitting from the keyboard takes the same path as the send button, so the same rules
        // apply.
        input->onSubmit.Add([self](const std::string&) {
            if (auto* window = self.Get()) window->SendChat();
        });
    }
}

void GamePreGameWindow::OnWindowOpened() {
    const auto& manager = Trivia::GameManager::Instance();
    if (auto* label = modeLabel.Get()) label->SetText(GameModeName(manager.gameMode));
    Platform::Node* parent = playerParent.Get();
    Platform::Node* templ = playerTemplate.Get();
    if (!parent || !templ) return;
    for (const auto& child : parent->Children())
        if (child.get() != templ) child->Destroy();
    for (const auto& member : manager.players) {
        Platform::Node& chip = templ->Instantiate(*parent);
        // A chip without a labelled child of this name keeps the template's text.
        if (auto* name = chip.Find("Name"); name && name->GetComponent<Platform::Label>())
            name->GetComponent<Platform::Label>()->SetText(member.bot ? member.name + " (bot)" : member.name);
    }
}

Platform::WeakRef<Platform::Node> GamePreGameWindow::Panel() {
    if (animTarget.Get()) return animTarget;
    // Without a panel of its own to move, the whole window slides instead.
    return Platform::WeakRef<Platform::Node>(&GetNode());
}

void GamePreGameWindow::UIUpdate() {
    pace.Tick(Platform::FrameTime::Instance().Delta());
}

void GamePreGameWindow::Clear() {
    Platform::Node* parent = chatParent.Get();
    if (!parent) return;
    // The template can be a child of the same parent; AddMessage needs it for the next line.
    const Platform::Node* templ = chatTemplate.Get();
    for (const auto& child : parent->Children())
        if (child.get() != templ) child->Destroy();
}

void GamePreGameWindow::AddMessage(std::int64_t senderId, const std::string& senderName,
                                   const std::string& message) {
    Platform::Node* parent = chatParent.Get();
    Platform::Node* templ = chatTemplate.Get();
    if (!parent || !templ) return;
    Platform::Node& line = templ->Instantiate(*parent);
    // The sender is matched by id, not by name, so another player with the same name is not marked
    // as you.
    const bool own = senderId == static_cast<std::int64_t>(Player::Instance().database.online.userId);
    if (auto* name = line.Find("Name"); name && name->GetComponent<Platform::Label>())
        name->GetComponent<Platform::Label>()->SetText(own ? senderName + " (you)" : senderName);
    if (auto* text = line.Find("Body"); text && text->GetComponent<Platform::Label>())
        text->GetComponent<Platform::Label>()->SetText(message);
}

void GamePreGameWindow::SendChat() {
    if (auto* label = chatError.Get()) label->SetText("");
    if (auto* input = chatInput.Get()) SendChat(input->Text());
}

// The text is cleaned before the pace judges it, so the judged text is also the one drawn and
// sent. A refused line returns early and stays in the input for the player to change. An accepted
// one appears at once, without waiting for the reply, which is not used.
void GamePreGameWindow::SendChat(const std::string& typed) {
    const std::string message = ChatPace::Clean(typed);
    const auto verdict = pace.Offer(message);
    ShowChatRefusal(chatError, verdict);
    if (verdict != ChatPace::Verdict::Accepted) return;
    AddMessage(Player::Instance().database.online.userId, LocalChatName(), message);
    if (auto* input = chatInput.Get()) input->SetText("");
    Quarvel::API::APIMessage(Quarvel::API::Messages::ChatGame,
                             {{"game", Trivia::GameManager::Instance().GameId()}, {"message", message}})
        .Send([](const Quarvel::API::APIResponse&) {});
}

void GamePreGameWindow::ToggleChat() {
    opened = !opened;
    const auto panel = Panel();
    Platform::Node* node = panel.Get();
    if (!node) return;
    // The slide starts from where the panel is now, not from an end position, so a tap midway
    // turns it round without a jump: caught at -300 while opening, it goes from -300 back to -700,
    // again over the full fadeTime.
    slide.Replace(Platform::TweenScheduler::Instance()
                      .To(node->AnchoredPosition(), opened ? targetPosition : defaultPosition, fadeTime,
                          [panel](const Platform::Vec2& position) {
                              if (auto* moving = panel.Get()) moving->SetAnchoredPosition(position);
                          })
                      .SetEase(easeType)
                      .Link(node->Lifetime()));
}
