// LevelUpWindow: "LevelUp", opened over the post-game when the player reached a new level: the level
// and one entry per level reward.
#pragma once

#include "shell/ScaleWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <string>
#include <vector>

struct LevelReward;

// One level reward: "x5" with the icon of its kind. The icons are drawn nodes of the entry; the one of
// the reward's kind shows, and a reward of an unknown kind keeps the icon the template showed.
class RewardComponent : public Platform::Component<RewardComponent> {
  public:
    void Render(const LevelReward& reward);

    Platform::WeakRef<Platform::Label> amountLabel;
    Platform::WeakRef<Platform::Label> nameLabel;  // the kind in words, so the icon is not alone
    Platform::WeakRef<Platform::Node> logicIcon, gemIcon, ticketIcon, skipIcon, surveyIcon, reduceIcon,
        retryIcon;
    Platform::WeakRef<Platform::Node> unknownIcon;  // the template's own icon, hidden for a known kind
};

class LevelUpWindow : public Platform::Component<LevelUpWindow, Quarvel::UI::ScaleWindow> {
  public:
    void OnInitialized() override;
    void Render(std::int32_t level, const std::vector<LevelReward>& rewards);

    Platform::WeakRef<Platform::Label> levelLabel;
    Platform::WeakRef<RewardComponent> rewardTemplate;
    Platform::WeakRef<Platform::Node> rewardParent;
    Platform::WeakRef<Platform::Button> closeButton;
};
