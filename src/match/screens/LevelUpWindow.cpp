// LevelUpWindow: the level reached and its rewards.
#include "match/screens/LevelUpWindow.h"

#include "match/LevelReward.h"
#include "match/screens/ScreenText.h"

#include "platform/core/Log.h"

namespace {

// Fills the level-up window. LevelUpWindow::Render writes the level, removes the entries of an
// earlier call and copies the template once per reward; each copy's RewardComponent then picks the
// icon and the words for its kind. The window's close button is wired once, on initialization.
const char* KindName(LevelRewardType type) {
    switch (type) {
        case LevelRewardType::Logic:
            return "Logic";
        case LevelRewardType::Gem:
            return "Gems";
        case LevelRewardType::Ticket:
            return "Tickets";
        case LevelRewardType::Skip:
            return "Skips";
        case LevelRewardType::Survey:
            return "Surveys";
        case LevelRewardType::Reduce:
            return "Reduces";
        case LevelRewardType::Retries:
            return "Refreshes";
        case LevelRewardType::Unknown:
            break;
    }
    // Reached for Unknown or a value outside the enum. The switch has no default, so a compiler
    // with switch warnings on points out a kind added later.
    return "";
}

}  // namespace

void RewardComponent::Render(const LevelReward& reward) {
    if (auto* label = amountLabel.Get()) label->SetText("x" + ScreenText::WholeNumber(reward.amount));
    // Stays null for a kind without an icon. Otherwise it points at the member itself, which the
    // loop below relies on.
    const Platform::WeakRef<Platform::Node>* shown = nullptr;
    switch (reward.type) {
        case LevelRewardType::Logic:
            shown = &logicIcon;
            break;
        case LevelRewardType::Gem:
            shown = &gemIcon;
            break;
        case LevelRewardType::Ticket:
            shown = &ticketIcon;
            break;
        case LevelRewardType::Skip:
            shown = &skipIcon;
            break;
        case LevelRewardType::Survey:
            shown = &surveyIcon;
            break;
        case LevelRewardType::Reduce:
            shown = &reduceIcon;
            break;
        case LevelRewardType::Retries:
            shown = &retryIcon;
            break;
        case LevelRewardType::Unknown:
            break;
    }
    if (!shown) return;  // an unknown kind keeps the template's icon and name
    if (auto* label = nameLabel.Get()) label->SetText(KindName(reward.type));
    for (const auto* icon :
         {&logicIcon, &gemIcon, &ticketIcon, &skipIcon, &surveyIcon, &reduceIcon, &retryIcon, &unknownIcon}) {
        // Compares the addresses of the members, not the nodes they refer to, so just one entry
        // matches. The unknown icon is in the list but never chosen, which is how it gets hidden.
        if (auto* node = icon->Get()) node->SetActive(icon == shown);
    }
}

void LevelUpWindow::OnInitialized() {
    ScaleWindow::OnInitialized();
    if (auto* button = closeButton.Get()) {
        Platform::WeakRef<LevelUpWindow> self(this);
        // Clears handlers already on the button, so a press runs only the one added here.
        button->onClick.RemoveAll();
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->CloseWindow();
        });
    }
}

void LevelUpWindow::Render(std::int32_t level, const std::vector<LevelReward>& rewards) {
    if (auto* label = levelLabel.Get()) label->SetText(ScreenText::WholeNumber(level));
    Platform::Log::Info("Rewards: {}", rewards.size());
    auto* parent = rewardParent.Get();
    auto* templ = rewardTemplate.Get();
    // The level is already shown at this point; only the entries need the parent and the template.
    if (!parent || !templ) return;
    for (const auto& child : parent->Children()) {
        // The template lives among the entries and must survive as the source of the copies.
        // Removing the rest keeps calls from adding up: three rewards and then two leave two
        // entries, and an empty list leaves none.
        if (child.get() != &templ->GetNode()) child->Destroy();
    }
    for (const auto& reward : rewards) {
        if (auto* entry = templ->GetNode().Instantiate(*parent).GetComponent<RewardComponent>())
            entry->Render(reward);
    }
}
