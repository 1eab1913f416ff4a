// CategoryGameWindow: who may play a category, and the ways in.
#include "setup/CategoryGameWindow.h"

#include "setup/Matchmaking.h"
#include "setup/PlayWithFriend.h"
#include "setup/SetupWindows.h"

#include "match/TriviaManager.h"
#include "platform/core/Log.h"
#include "social/ProfileManager.h"

// Shows one category and switches between the ways to play and the membership notice.
// OnInitialized wires the back button once; Render fills the rest and can be called again for
// another category, replacing the button actions with ones for the new id. Widgets are reached
// through weak references and skipped when absent.
void CategoryGameWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    SetupWindows::SetAction(backButton.Get(), [this] { CloseWindow(); });  // back to the list beneath
}

void CategoryGameWindow::Render(std::shared_ptr<TriviaCategory> shown) {
    if (!shown) {
        Platform::Log::Warning("CategoryGame rendered without a category");
        return;
    }
    category = std::move(shown);
    if (auto* label = categoryLabel.Get()) label->SetText(category->name);
    if (auto* label = descriptionLabel.Get()) label->SetText(category->desc);
    if (auto* picture = image.Get()) {
        // Hidden over its placeholder until this category's picture arrives; a late picture of a
        // category shown before is dropped.
        picture->GetNode().SetActive(false);
        Platform::WeakRef<CategoryGameWindow> self(this);
        category->GetImage([self, id = category->id](std::shared_ptr<const Platform::Picture> arrived) {
            auto* window = self.Get();
            // The id captured with the request tells pictures apart: if category 7's picture
            // arrives while 9 is shown, 7 differs from 9 and it is dropped.
            if (!window || !window->category || window->category->id != id) return;
            if (auto* shownImage = window->image.Get()) {
                shownImage->SetPicture(std::move(arrived));
                shownImage->GetNode().SetActive(true);
            }
        });
    }

    const auto& featured = TriviaManager::Instance().featuredCategory;
    const auto profile = ProfileManager::Instance().LocalProfile();
    // Either condition is enough, and a missing featured category or profile counts as a no. The
    // two groups below get opposite values, so one replaces the other.
    const bool open = (featured && featured->id == category->id) || (profile && profile->Plus());
    if (auto* group = playGroup.Get()) group->SetActive(open);
    tickets = {};
    tickets.Refresh(ticketLabel.Get());
    if (auto* group = plusGroup.Get()) group->SetActive(!open);

    const std::int32_t id = category->id;
    // The actions capture the id by value, so they do not depend on the window's category field.
    SetupWindows::SetAction(randomButton.Get(), [id] { Matchmaking::Queue(GameMode::Category, id); });
    SetupWindows::SetAction(friendButton.Get(), [id] {
        PlayWithFriend::PickFriend([id](std::shared_ptr<Profile> chosen) {
            PlayWithFriend::CreateGame(GameMode::Category, std::move(chosen), id);
        });
    });
}
