// ScoreEffect: the flying "+N" beside a score. The designer's colours, path and timing, shared by the
// question screen's own score and each entry of the versus strip, which derive from it so the layout
// files set these fields on them directly.
#pragma once

#include "platform/tween/Color.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Label.h"

#include <cstdint>

struct ScoreEffect {
    // Shows points on the label ("+0" for zero, the minus sign for a loss) and flies it from its
    // starting position to the target, then fades it back to its starting colour. A new effect on a
    // label whose earlier one still runs adds its tweens beside the old ones.
    void PlayScoreEffect(Platform::Label& label, std::int32_t points) const;

    Platform::Color correctStartingColor{0.184f, 0.749f, 0.443f, 0};
    Platform::Color correctTargetColor{0.184f, 0.749f, 0.443f, 1};
    Platform::Color incorrectStartingColor{0.898f, 0.282f, 0.302f, 0};
    Platform::Color incorrectTargetColor{0.898f, 0.282f, 0.302f, 1};
    Platform::Vec2 targetPosition{0, 80};
    float animationTime = 0.35f;
    float animationHoldTime = 0.6f;
    Platform::Ease easeType = Platform::Ease::OutCubic;
    Platform::Vec2 effectStartingPosition{0, 0};  // recorded by the owner
};
