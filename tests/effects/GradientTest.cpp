// Tests of the gradient blend and the gradient effect that plays it.
#include "EffectScene.h"

#include "effects/Gradient.h"
#include "effects/UIGradient.h"

#include "platform/ui/Gradient.h"

#include <gtest/gtest.h>

using Platform::AlphaKey;
using Platform::Color;
using Platform::ColorGradient;
using Platform::ColorKey;
using Quarvel::Util::Gradient;

namespace {

// The two gradients differ in every channel, alpha included: redToBlue fades from alpha 1 to 0,
// while allGreen stays at 0.5. Each has two colour keys and two alpha keys, and the key counts
// below build on that.
const ColorGradient redToBlue{{{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0, 1}}};
const ColorGradient allGreen{{{Color(0, 1, 0), 0}, {Color(0, 1, 0), 1}}, {{0.5f, 0}, {0.5f, 1}}};

std::vector<float> Times(const ColorGradient& g) {
    std::vector<float> times;
    for (const auto& k : g.colorKeys) times.push_back(k.time);
    return times;
}

}  // namespace

// The four key lists hold two times each, 2 + 2 + 2 + 2 = 8, and both lists of the result get a
// key for each of them. Equal times are not merged, so 0 and 1 come up four times.
TEST(Gradient, LerpKeysEveryKeyTimeOfBothGradientsAndBlendsEveryChannel) {
    const ColorGradient mix = Gradient::Lerp(redToBlue, allGreen, 0.25f);
    ASSERT_EQ(mix.colorKeys.size(), 8u);
    ASSERT_EQ(mix.alphaKeys.size(), 8u);
    EXPECT_EQ(Times(mix), (std::vector<float>{0, 1, 0, 1, 0, 1, 0, 1}));
    // At time 0: red (alpha 1) a quarter of the way to green (alpha 0.5).
    EXPECT_NEAR(mix.colorKeys[0].color.r, 0.75f, 1e-6);
    EXPECT_NEAR(mix.colorKeys[0].color.g, 0.25f, 1e-6);
    // Alpha blends like the colours: 1 * 0.75 + 0.5 * 0.25 = 0.875.
    EXPECT_NEAR(mix.alphaKeys[0].alpha, 0.875f, 1e-6);
    // At time 1: blue (alpha 0) a quarter of the way to green (alpha 0.5).
    EXPECT_NEAR(mix.colorKeys[1].color.b, 0.75f, 1e-6);
    EXPECT_NEAR(mix.alphaKeys[1].alpha, 0.125f, 1e-6);
}

TEST(Gradient, TheVariantsLeaveOutKeyTimesAndTheBlendIsClamped) {
    struct Case {
        ColorGradient blend;
        std::size_t keys;
    };
    // One colour key and no alpha keys: blended with itself it gives 1 + 1 = 2 keys, so an empty
    // key list adds no times.
    const ColorGradient colorOnly{{{Color(1, 1, 1), 0.3f}}, {}};
    const std::vector<Case> cases{
        {Gradient::LerpNoAlpha(redToBlue, allGreen, 0.5f), 4},
        {Gradient::LerpNoColor(redToBlue, allGreen, 0.5f), 4},
        {Gradient::Lerp(redToBlue, allGreen, 0.5f, true, true), 0},
        {Gradient::Lerp(colorOnly, colorOnly, 0.5f), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.blend.colorKeys.size(), c.keys);
        EXPECT_EQ(c.blend.alphaKeys.size(), c.keys);
    }
    // A blend of 7 counts as 1 and a blend of -1 as 0, so neither runs past an end gradient.
    EXPECT_EQ(Gradient::Lerp(redToBlue, allGreen, 7).Evaluate(0),
              Gradient::Lerp(redToBlue, allGreen, 1).Evaluate(0));
    EXPECT_EQ(Gradient::Lerp(redToBlue, allGreen, -1).Evaluate(1), redToBlue.Evaluate(1));
}

TEST(UIGradient, PlaysTheEffectsGradientToTheTargetAndBack) {
    Testing::EffectScene s;
    Platform::Node& node = s.Element("Banner");
    node.AddComponent<Platform::Gradient>().gradient = redToBlue;
    auto& play = node.AddComponent<Quarvel::UI::UIGradient>();
    play.playOnStart = false;
    play.time = 0.5f;
    play.targetGradient = allGreen;
    play.Play(false);
    // Two frames of 0.125 s, which a float holds exactly, so the 0.5 s run stands at exactly half
    // and the gradients can be compared for equality.
    s.Run(0.25);
    EXPECT_EQ(play.tweenGradient, Gradient::Lerp(redToBlue, allGreen, 0.5f));
    s.Run(0.25);
    // Compared by the colour shown, not key by key, because a Lerp of these two has eight keys a
    // list where allGreen has two.
    EXPECT_EQ(node.GetComponent<Platform::Gradient>()->gradient.Evaluate(0.5f), allGreen.Evaluate(0.5f));
    play.Play(true);
    s.Run(0.5);
    EXPECT_EQ(node.GetComponent<Platform::Gradient>()->gradient.Evaluate(0.25f), redToBlue.Evaluate(0.25f));
}
