// CategoryGameWindow: who may play a category, and the ways in.
#include "setup/CategoryGameWindow.h"

#include "setup/Matchmaking.h"
#include "setup/ModeGameWindow.h"

#include "match/TriviaManager.h"
#include "platform/core/Log.h"
#include "social/ProfileManager.h"

namespace {

void Replace(Platform::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAll();
    button->onClick.Add(std::move(action));
}

}  // namespace

void CategoryGameWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    Replace(backButton.Get(), [this] { CloseWindow(); });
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
            if (!window || !window->category || window->category->id != id) return;
            if (auto* shownImage = window->image.Get()) {
                shownImage->SetPicture(std::move(arrived));
                shownImage->GetNode().SetActive(true);
            }
        });
    }

    const auto& featured = TriviaManager::Instance().featuredCategory;
    const auto profile = ProfileManager::Instance().LocalProfile();
    const bool open = (featured && featured->id == category->id) || (profile && profile->Plus());
    if (auto* group = playGroup.Get()) group->SetActive(open);
    if (auto* label = ticketLabel.Get()) label->SetText(Matchmaking::TicketText());
    if (auto* group = plusGroup.Get()) group->SetActive(!open);

    const std::int32_t id = category->id;
    Replace(randomButton.Get(), [id] { Matchmaking::Queue(GameMode::Category, id); });
    Replace(friendButton.Get(),
            [] { ShowComingSoon("Play with Friends", "Playing with friends is coming soon"); });
}
