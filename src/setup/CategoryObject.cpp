// CategoryObject: rendering one category entry and its countdown.
#include "setup/CategoryObject.h"

#include "setup/CategoryGameWindow.h"
#include "setup/SetupWindows.h"
#include "setup/UtcTime.h"

#include "match/TriviaManager.h"
#include "platform/core/FrameTime.h"
#include "shell/UIManager.h"
#include "util/QVUtil.h"

#include <algorithm>

// Fills one category entry and, while that category is the featured one, keeps its countdown
// running. Render stores the category and the featured flag, which Update reads on later frames. A
// tap hands the same category to the "CategoryGame" window.
void CategoryObject::Render(std::shared_ptr<TriviaCategory> shown) {
    category = std::move(shown);
    if (!category) return;
    if (auto* text = label.Get()) text->SetText(category->name);
    // The picture stays hidden over its placeholder until it arrives.
    Platform::WeakRef<Platform::Image> picture = image;
    if (auto* target = picture.Get()) target->GetNode().SetActive(false);
    category->GetImage([picture](std::shared_ptr<const Platform::Picture> arrived) {
        if (auto* target = picture.Get()) {
            target->SetPicture(std::move(arrived));
            target->GetNode().SetActive(true);
        }
    });

    const auto& manager = TriviaManager::Instance();
    featured = manager.featuredCategory && manager.featuredCategory->id == category->id;
    if (auto* icon = featureIcon.Get()) icon->SetActive(featured);
    if (auto* icon = plusIcon.Get()) icon->SetActive(!featured);
    if (!featured) {
        // Update returns early for an entry that is not featured, so a countdown left from an
        // earlier category has to be cleared here.
        if (auto* text = featureLabel.Get()) text->SetText("");
    }

    // The action holds its own shared pointer, so the tap opens the category rendered here and
    // keeps it alive until then.
    SetupWindows::SetAction(button.Get(), [shown = category] {
        auto& ui = Quarvel::UI::UIManager::Instance();
        if (auto* game = ui.GetWindow<CategoryGameWindow>("CategoryGame")) game->Render(shown);
        ui.ToggleWindow("CategoryGame", true, Quarvel::UI::DisableMode::None, true, fadeTime);
    });
}

void CategoryObject::Update(double) {
    if (!featured) return;
    // The remaining time is worked out from the clock on every call, so the frame delta is not
    // needed and no error builds up.
    const auto left = TriviaManager::Instance().featuredExpiration - UtcTime::Now();
    // Once the deadline has passed the difference is negative; five seconds late gives -5, which
    // is shown as 0.
    const double seconds = std::max(0.0, std::chrono::duration<double>(left).count());
    if (auto* text = featureLabel.Get()) {
        text->SetText(Quarvel::QVUtil::PrettyTime(seconds, true));
        Platform::FrameTime::Instance().RequestFrameWithin(
            Quarvel::QVUtil::PrettyTimeChangesIn(seconds, true));
    }
}
