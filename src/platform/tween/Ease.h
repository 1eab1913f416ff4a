// Ease: the standard ease curves by enum and by name ("linear", "outQuad", "inOutBack", ...).
#pragma once

#include <optional>
#include <string_view>

namespace Platform {

// Linear first: it is the curve a tween gets when nobody chose one.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The eased progress for a linear progress t in 0..1. Ends are exact: 0 gives 0 and 1 gives 1.
float EaseValue(Ease ease, float t);

// Names are matched without regard to case; an "ease" prefix is allowed ("easeOutQuad").
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace Platform
