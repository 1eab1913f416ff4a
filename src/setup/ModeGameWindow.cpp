// ModeGameWindow: rendering the two ways into a match.
#include "setup/ModeGameWindow.h"

#include "setup/Matchmaking.h"

#include "shell/MessageWindow.h"
#include "shell/UIManager.h"

namespace {

void Replace(Platform::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAll();
    button->onClick.Add(std::move(action));
}

}  // namespace

void ShowComingSoon(const std::string& header, const std::string& text) {
    if (auto* box = Quarvel::UI::UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message"))
        box->ShowOkay(header, text, "OK");
}

void ModeGameWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    Replace(backButton.Get(), [this] { CloseWindow(); });
}

void ModeGameWindow::Render() {
    // Friends and teams open with the social screens; until then the button says so.
    Replace(friendButton.Get(),
            [] { ShowComingSoon("Play with Friends", "Playing with friends is coming soon"); });
    if (auto* label = queueLabel.Get()) label->SetText("Play with Random Player");
    if (auto* label = ticketLabel.Get()) label->SetText(Matchmaking::TicketText());
    if (auto* button = queueButton.Get()) button->SetInteractable(true);
    Replace(queueButton.Get(), [this] { Matchmaking::Queue(Mode()); });
}
