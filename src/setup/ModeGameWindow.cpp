// ModeGameWindow: rendering the two ways into a match.
#include "setup/ModeGameWindow.h"

#include "setup/Matchmaking.h"
#include "setup/PlayWithFriend.h"
#include "setup/SetupWindows.h"

void ModeGameWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    SetupWindows::SetAction(backButton.Get(), [this] { SetupWindows::BackToMainMenu(*this); });
}

void ModeGameWindow::Render() {
    // The friend's choice and the member count arrive later, when the window may be gone, so those
    // callbacks hold a weak reference and check it before use.
    const Platform::WeakRef<ModeGameWindow> self(this);
    SetupWindows::SetAction(friendButton.Get(), [self] {
        PlayWithFriend::PickFriend([self](std::shared_ptr<Profile> chosen) {
            if (auto* window = self.Get()) window->PlayWith(std::move(chosen));
        });
    });
    // A fresh note has forgotten what it last wrote, so the Refresh below rewrites the label even
    // when the count is unchanged.
    tickets = {};
    tickets.Refresh(ticketLabel.Get());
    // Shows the state from the team links at once; a member count, where one is needed, corrects
    // it later.
    ShowQueueState();
    SetupWindows::SetAction(queueButton.Get(), [this] { Matchmaking::Queue(Mode()); });

    const auto& count = PlayWithFriend::Team().countMembers;
    // Only a mode with a limit needs the count. Of the windows here that is Versus, with 2; Battle
    // and Time Trial stop at this line.
    if (TeamLimit() == 0 || !PlayWithFriend::HasTeam() || !count) return;
    const int render = ++renders;
    count([self, render](std::optional<std::size_t> members) {
        auto* window = self.Get();
        // If the window is rendered again while a count is under way, `renders` goes from 1 to 2
        // and the reply carrying 1 is dropped.
        if (!window || render != window->renders) return;
        if (!members) {
            // The server knows no team: the player queues alone.
            window->ShowQueueState();
            return;
        }
        // With a limit of 2, teams of 1 or 2 pass; a team of 3 falls through and has its button
        // disabled.
        if (*members <= window->TeamLimit()) {
            window->ShowQueueState();  // the load also told the player's role
            return;
        }
        if (auto* label = window->queueLabel.Get()) label->SetText("Team too Large - Max 2 Players!");
        if (auto* button = window->queueButton.Get()) button->SetInteractable(false);
    });
}

void ModeGameWindow::ShowQueueState() {
    const bool team = PlayWithFriend::HasTeam();
    const auto& isLeader = PlayWithFriend::Team().leader;
    // An unset link counts as not leading, so a team member without it cannot queue.
    const bool leader = isLeader && isLeader();
    const char* text = !team ? "Play with Random Player" : leader ? "Play with Team" : "Must be Team Leader";
    if (auto* label = queueLabel.Get()) label->SetText(text);
    if (auto* button = queueButton.Get()) button->SetInteractable(!team || leader);
}

void ModeGameWindow::PlayWith(std::shared_ptr<Profile> friendProfile) {
    PlayWithFriend::CreateGame(Mode(), std::move(friendProfile));
}

void BattleGameWindow::PlayWith(std::shared_ptr<Profile> friendProfile) {
    PlayWithFriend::CreateTeam(std::move(friendProfile));
}
