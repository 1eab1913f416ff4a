// ModeGameWindow: rendering the two ways into a match.
#include "setup/ModeGameWindow.h"

#include "setup/Matchmaking.h"
#include "setup/SetupWindows.h"

void ModeGameWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    SetupWindows::SetAction(backButton.Get(), [this] { SetupWindows::BackToMainMenu(*this); });
}

void ModeGameWindow::Render() {
    // Friends and teams open with the social screens; until then the button says so.
    SetupWindows::SetAction(friendButton.Get(), [] { SetupWindows::ShowFriendsComingSoon(); });
    if (auto* label = queueLabel.Get()) label->SetText("Play with Random Player");
    tickets = {};
    tickets.Refresh(ticketLabel.Get());
    if (auto* button = queueButton.Get()) button->SetInteractable(true);
    SetupWindows::SetAction(queueButton.Get(), [this] { Matchmaking::Queue(Mode()); });
}
