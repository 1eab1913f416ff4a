// PlayerObject: one player of the versus strip.
#include "match/screens/PlayerObject.h"

#include "match/screens/ScreenText.h"

#include "social/Profile.h"

#include <algorithm>

// Keeps one strip entry in step with its player: either Render overload sets up a person or a bot,
// and IncrementScore then changes the score and starts the effect. Both overloads come through
// here first, to note where the effect label rests and to show the current score, which Render
// does not reset.
void PlayerObject::RecordEffectStart() {
    if (auto* effect = scoreEffectLabel.Get()) {
        effectStartingPosition = effect->GetNode().AnchoredPosition();
        effect->SetColor(correctStartingColor);
    }
    if (auto* label = scoreLabel.Get()) label->SetText(ScreenText::WholeNumber(score));
}

void PlayerObject::Render(std::shared_ptr<Profile> player) {
    profile = std::move(player);
    RecordEffectStart();
    if (auto* marker = botMarker.Get()) marker->SetActive(false);
    if (!profile) return;
    if (auto* label = playerName.Get()) label->SetText(profile->name);
    // The picture may arrive after this entry is gone, so the callback holds a weak reference to
    // the image.
    Platform::WeakRef<Platform::Image> picture = avatar;
    profile->GetImage([picture](std::shared_ptr<const Platform::Picture> image) {
        if (auto* shown = picture.Get()) shown->SetPicture(std::move(image));
    });
}

void PlayerObject::Render(const std::string& name) {
    profile.reset();
    RecordEffectStart();
    if (auto* label = playerName.Get()) label->SetText(name);
    if (auto* marker = botMarker.Get()) marker->SetActive(true);
}

void PlayerObject::IncrementScore(std::int32_t points) {
    // Added in 64 bits so the sum cannot overflow before the clamp: 100 with -250 gives 0, while
    // the effect still gets -250.
    score = static_cast<std::int32_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(score) + points));
    if (auto* label = scoreLabel.Get()) label->SetText(ScreenText::WholeNumber(score));
    if (auto* effect = scoreEffectLabel.Get()) PlayScoreEffect(*effect, points);
}
