// ModeGameWindow: rendering the two ways into a match.
#include "setup/ModeGameWindow.h"

#include "setup/Matchmaking.h"
#include "setup/SetupWindows.h"

namespace {

void Replace(Platform::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAll();
    button->onClick.Add(std::move(action));
}

}  // namespace

void ModeGameWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    Replace(backButton.Get(), [this] { SetupWindows::BackToMainMenu(*this); });
}

void ModeGameWindow::Render() {
    // Friends and teams open with the social screens; until then the button says so.
    Replace(friendButton.Get(), [] { SetupWindows::ShowFriendsComingSoon(); });
    if (auto* label = queueLabel.Get()) label->SetText("Play with Random Player");
    if (auto* label = ticketLabel.Get()) label->SetText(Matchmaking::TicketText());
    if (auto* button = queueButton.Get()) button->SetInteractable(true);
    Replace(queueButton.Get(), [this] { Matchmaking::Queue(Mode()); });
}
