// Ease: maps our curve names onto the library's curve functions.
#include "platform/tween/Ease.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace Platform {

namespace {

// Evaluates and names easing curves from one table, whose rows tie an Ease value to a name and a
// function. EaseValue and EaseName reach a row by using the enum value as an index, while
// EaseFromName searches the names and returns the ease stored in the row. The two ways agree only
// while the rows stand in the enum's order.
struct Curve {
    Ease ease;
    std::string_view name;
    float (*run)(float);
};

// Fixes the curve's range to 0..1 and gives each library type the plain signature that Curve::run
// points to.
template <typename E>
float Run(float t) {
    return E::template run<float>(t, 0.0f, 1.0f);
}

using easing = tweeny::easing;

// A new curve goes at the position of its enum value; a row inserted elsewhere shifts the later
// eases onto a neighbour's curve and name.
constexpr std::array curves{
    Curve{Ease::Linear, "linear", &Run<easing::linearEasing>},
    Curve{Ease::InQuad, "inQuad", &Run<easing::quadraticInEasing>},
    Curve{Ease::OutQuad, "outQuad", &Run<easing::quadraticOutEasing>},
    Curve{Ease::InOutQuad, "inOutQuad", &Run<easing::quadraticInOutEasing>},
    Curve{Ease::InCubic, "inCubic", &Run<easing::cubicInEasing>},
    Curve{Ease::OutCubic, "outCubic", &Run<easing::cubicOutEasing>},
    Curve{Ease::InOutCubic, "inOutCubic", &Run<easing::cubicInOutEasing>},
    Curve{Ease::InQuart, "inQuart", &Run<easing::quarticInEasing>},
    Curve{Ease::OutQuart, "outQuart", &Run<easing::quarticOutEasing>},
    Curve{Ease::InOutQuart, "inOutQuart", &Run<easing::quarticInOutEasing>},
    Curve{Ease::InQuint, "inQuint", &Run<easing::quinticInEasing>},
    Curve{Ease::OutQuint, "outQuint", &Run<easing::quinticOutEasing>},
    Curve{Ease::InOutQuint, "inOutQuint", &Run<easing::quinticInOutEasing>},
    Curve{Ease::InSine, "inSine", &Run<easing::sinusoidalInEasing>},
    Curve{Ease::OutSine, "outSine", &Run<easing::sinusoidalOutEasing>},
    Curve{Ease::InOutSine, "inOutSine", &Run<easing::sinusoidalInOutEasing>},
    Curve{Ease::InExpo, "inExpo", &Run<easing::exponentialInEasing>},
    Curve{Ease::OutExpo, "outExpo", &Run<easing::exponentialOutEasing>},
    Curve{Ease::InOutExpo, "inOutExpo", &Run<easing::exponentialInOutEasing>},
    Curve{Ease::InCirc, "inCirc", &Run<easing::circularInEasing>},
    Curve{Ease::OutCirc, "outCirc", &Run<easing::circularOutEasing>},
    Curve{Ease::InOutCirc, "inOutCirc", &Run<easing::circularInOutEasing>},
    Curve{Ease::InBack, "inBack", &Run<easing::backInEasing>},
    Curve{Ease::OutBack, "outBack", &Run<easing::backOutEasing>},
    Curve{Ease::InOutBack, "inOutBack", &Run<easing::backInOutEasing>},
    Curve{Ease::InElastic, "inElastic", &Run<easing::elasticInEasing>},
    Curve{Ease::OutElastic, "outElastic", &Run<easing::elasticOutEasing>},
    Curve{Ease::InOutElastic, "inOutElastic", &Run<easing::elasticInOutEasing>},
    Curve{Ease::InBounce, "inBounce", &Run<easing::bounceInEasing>},
    Curve{Ease::OutBounce, "outBounce", &Run<easing::bounceOutEasing>},
    Curve{Ease::InOutBounce, "inOutBounce", &Run<easing::bounceInOutEasing>},
};

bool SameName(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from b as a has. The
    // casts keep negative chars away from tolower, which is undefined for them.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const Curve& CurveOf(Ease ease) {
    // A negative value turns into a huge index here, so it too ends up on the first row, linear.
    const auto index = static_cast<std::size_t>(ease);
    return index < curves.size() ? curves[index] : curves[0];
}

}  // namespace

float EaseValue(Ease ease, float t) {
    // Some curves (the exponential ones) only come near their ends; snap so a finished tween lands exactly.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Between the ends the result may leave 0..1, as the back and elastic curves overshoot.
    return CurveOf(ease).run(t);
}

std::optional<Ease> EaseFromName(std::string_view name) {
    // easeInQuad becomes InQuad, which matches inQuad since case is ignored. The word ease alone
    // is not cut and matches no row.
    if (name.size() > 4 && SameName(name.substr(0, 4), "ease")) name.remove_prefix(4);
    for (const auto& curve : curves) {
        if (SameName(curve.name, name)) return curve.ease;
    }
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    return CurveOf(ease).name;
}

}  // namespace Platform
