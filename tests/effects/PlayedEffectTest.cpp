// Tests of the effects played forwards and backwards (scale, rotation, colour, gradient, outline):
// delays only forwards, completion, stopping without completion, loops and time modes.
#include "EffectScene.h"

#include "effects/BestFitTween.h"
#include "effects/UIColor.h"
#include "effects/UIGradient.h"
#include "effects/UIHoverScale.h"
#include "effects/UIRotate.h"
#include "effects/UIScale.h"

#include "platform/core/Log.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"

#include <gtest/gtest.h>

using namespace Quarvel::UI;
using Platform::Vec2;
using Testing::EffectScene;

namespace {

// Adds an effect that runs only when Play is called. playOnStart is on unless switched off, and
// would otherwise start a run of its own on the first frame.
template <typename T>
T& Effect(Platform::Node& node, float time, float delay) {
    T& effect = node.AddComponent<T>();
    effect.playOnStart = false;
    effect.time = time;
    effect.delay = delay;
    return effect;
}

}  // namespace

TEST(UIScale, BackwardsStartsAtTheTargetAtOnceAndForwardsWaitsForTheDelay) {
    EffectScene s;
    Platform::Node& node = s.Element("Logo");
    auto& scale = Effect<UIScale>(node, 0.5f, 0.5f);
    scale.scaleAmount = {1.2f, 1.2f};
    int done = 0;
    scale.Play(true, [&] { ++done; });
    // Checked before any frame: Play itself puts the element at the target when going backwards.
    EXPECT_EQ(node.Scale(), (Vec2{1.2f, 1.2f}));
    s.Run(0.25);
    // Halfway through 0.5 s, between 1.2 and 1, is 1.1. Had the delay applied, the scale would
    // still be 1.2.
    EXPECT_NEAR(node.Scale().x, 1.1f, 1e-4);  // shrinking already, no delay
    s.Run(0.25);
    EXPECT_EQ(node.Scale(), (Vec2{1, 1}));
    EXPECT_EQ(done, 1);

    scale.Play(false, [&] { ++done; });
    // The forward run takes 0.5 s of delay and then 0.5 s of growth, so after the first half
    // nothing has changed yet.
    s.Run(0.5);
    EXPECT_EQ(node.Scale(), (Vec2{1, 1}));  // still waiting
    s.Run(0.5);
    EXPECT_EQ(node.Scale(), (Vec2{1.2f, 1.2f}));
    EXPECT_EQ(done, 2);
}

// Four effects share one element, each driving a different value for one second. All are stopped
// at the halfway point, so each value must stay midway between its start and its target.
TEST(Effects, StopLeavesTheValueWhereItIsAndNeverCompletes) {
    EffectScene s;
    Platform::Node& node = s.Element("Badge");
    node.AddComponent<Platform::Image>().color = Platform::Color(0, 0, 0, 1);
    node.AddComponent<Platform::Gradient>().gradient = {{{Platform::Color(0, 0, 0), 0}}, {{1, 0}}};
    auto& scale = Effect<UIScale>(node, 1, 0);
    scale.scaleAmount = {2, 2};
    auto& rotate = Effect<UIRotate>(node, 1, 0);
    rotate.rotateAmount = 90;
    auto& color = Effect<UIColor>(node, 1, 0);
    color.targetColor = Platform::Color(1, 1, 1, 1);
    auto& gradient = Effect<UIGradient>(node, 1, 0);
    gradient.targetGradient = {{{Platform::Color(1, 1, 1), 0}}, {{1, 0}}};
    int done = 0;
    scale.Play(false, [&] { ++done; });
    rotate.Play(false, [&] { ++done; });
    color.Play(false);
    gradient.Play(false);
    s.Run(0.5);
    scale.Stop();
    rotate.Stop();
    color.Stop();
    gradient.Stop();
    // Longer than the half second each run had left, so a run that was not really stopped would
    // reach its target and be counted.
    s.Run(2);
    EXPECT_NEAR(node.Scale().x, 1.5f, 1e-4);
    EXPECT_NEAR(node.Rotation(), 45, 1e-3);
    EXPECT_NEAR(node.GetComponent<Platform::Image>()->GetColor().r, 0.5f, 1e-4);
    EXPECT_NEAR(node.GetComponent<Platform::Gradient>()->gradient.Evaluate(0).g, 0.5f, 1e-4);
    EXPECT_EQ(done, 0);
}

TEST(UIRotate, TurnsTheAngleOnScreenAndANewRunReplacesTheOldOne) {
    EffectScene s;
    Platform::Node& holder = s.Element("Holder");
    holder.SetRotation(30);
    Platform::Node& node = s.Element("Logo", &holder);
    auto& rotate = Effect<UIRotate>(node, 1, 0);
    // The angles are measured on screen: the element starts at 30, which is the holder's turn plus
    // its own 0. A target of 120 therefore means 120 - 30 = 90 for the element itself.
    rotate.rotateAmount = 120;  // on screen: 90 beyond the holder's own turn
    int first = 0;
    rotate.Play(false, [&] { ++first; });
    EXPECT_EQ(rotate.initialRotation, 30);
    s.Run(0.5);
    rotate.Play(true);  // back from 120 at once
    EXPECT_EQ(node.Rotation(), 90);
    s.Run(1);
    // Back at 30 on screen, which is 0 of its own once the holder's turn is taken off.
    EXPECT_EQ(node.Rotation(), 0);
    // The first run was replaced halfway, and a replaced run does not report completion.
    EXPECT_EQ(first, 0);
}

TEST(Effects, LoopsRepeatTheirCountAndRealTimeIgnoresTheTimeScale) {
    EffectScene s;
    // The game clock stands still from here on; only an effect with ignoreTimeScale moves.
    Platform::FrameTime::Instance().timeScale = 0;
    Platform::Node& real = s.Element("Real");
    auto& pulse = Effect<UIScale>(real, 0.5f, 0);
    pulse.scaleAmount = {2, 2};
    pulse.loop = true;
    // Each direction counts as one loop. Three loops of 0.5 s go up, down and up, so the effect
    // ends after 1.5 s at the target and not at its start.
    pulse.loops = 3;
    pulse.loopType = Platform::LoopType::Yoyo;
    pulse.ignoreTimeScale = true;
    int done = 0;
    pulse.Play(false, [&] { ++done; });
    Platform::Node& scaled = s.Element("Scaled");
    auto& still = Effect<UIScale>(scaled, 0.5f, 0);
    still.scaleAmount = {2, 2};
    still.Play(false);

    s.Run(1.0);  // up, down
    EXPECT_EQ(real.Scale(), (Vec2{1, 1}));
    EXPECT_EQ(done, 0);
    s.Run(0.5);  // up again: the third run ends it
    EXPECT_EQ(real.Scale(), (Vec2{2, 2}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(scaled.Scale(), (Vec2{1, 1}));  // the game clock stands

    // The endless turn follows the game clock, so time has to run again before it is played.
    Platform::FrameTime::Instance().timeScale = 1;
    auto& endless = Effect<UIRotate>(scaled, 0.5f, 0);
    endless.rotateAmount = 360;
    // The loop count is left unset, which means no end: after ten turns of 0.5 s the completion
    // has still not run and the tween is still active.
    endless.loop = true;
    endless.Play(false, [&] { ++done; });
    s.Run(5);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(endless.tweener.IsActive());
}

// playOnStart is left at its default and Play is never called. The 0.625 s cover the half-second
// run and one spare frame of 0.125 s.
TEST(Effects, PlayOnStartRunsForwardsOnTheFirstFrame) {
    EffectScene s;
    Platform::Node& node = s.Element("Title");
    node.AddComponent<Platform::Image>().color = Platform::Color(1, 0, 0, 1);
    auto& color = node.AddComponent<UIColor>();
    color.time = 0.5f;
    color.targetColor = Platform::Color(0, 0, 1, 1);
    s.Run(0.625);
    EXPECT_EQ(node.GetComponent<Platform::Image>()->GetColor(), Platform::Color(0, 0, 1, 1));
    EXPECT_EQ(color.startingColor, Platform::Color(1, 0, 0, 1));
}

// Start values are read on the first frame, not when the effect is added. The scale, the rotation,
// and the image and gradient components all arrive after the effects here, and must still be
// picked up.
TEST(Effects, TheStartingValueIsTheOneTheElementHasWhenItStarts) {
    EffectScene s;
    Platform::Node& node = s.Element("Logo");
    auto& scale = Effect<UIScale>(node, 0.5f, 0);
    auto& rotate = Effect<UIRotate>(node, 0.5f, 0);
    auto& color = Effect<UIColor>(node, 0.5f, 0);
    auto& gradient = Effect<UIGradient>(node, 0.5f, 0);
    auto& hover = node.AddComponent<UIHoverScale>();
    // Set up by its screen after the effects were placed, before its first frame.
    node.SetScale({0.5f, 0.5f});
    node.SetRotation(30);
    node.AddComponent<Platform::Image>().color = Platform::Color(1, 0, 0, 1);
    const Platform::ColorGradient shown{{{Platform::Color(0, 1, 0, 1), 0}}, {{0.5f, 0}}};
    node.AddComponent<Platform::Gradient>().gradient = shown;
    // One frame is enough to record the start values, even for effects that have not been played.
    s.Run(0.125);

    EXPECT_EQ(scale.initialScale, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(rotate.initialRotation, 30);
    EXPECT_EQ(color.startingColor, Platform::Color(1, 0, 0, 1));
    EXPECT_EQ(gradient.startingGradient, shown);
    EXPECT_EQ(hover.originalScale, (Vec2{0.5f, 0.5f}));

    scale.Play(true);
    s.Run(0.5);
    // A backward run ends at the recorded 0.5, not at a scale of 1.
    EXPECT_EQ(node.Scale(), (Vec2{0.5f, 0.5f}));
}

TEST(BestFitTween, BeginsWithALogLineAndMovesTheOutlineAfterTheDelay) {
    EffectScene s;
    Platform::Node& node = s.Element("Header");
    node.AddComponent<Platform::Outline>().distance = {1, -1};
    auto& fit = node.AddComponent<BestFitTween>();
    fit.time = 0.5f;
    fit.delay = 0.25f;
    fit.targetDistance = {5, -5};
    std::vector<std::string> lines;
    // The observer writes into a local list, so it is removed by its id before that list goes out
    // of scope.
    const int observer = Platform::Log::AddObserver(
        [&](Platform::LogLevel, const std::string& line) { lines.push_back(line); });
    s.Run(0.25);  // started on the first frame; its delay has just run out
    EXPECT_EQ(node.GetComponent<Platform::Outline>()->distance, (Vec2{1, -1}));
    // Delay and run together take 0.25 + 0.5 = 0.75 s, all of it used up here.
    s.Run(0.5);
    Platform::Log::RemoveObserver(observer);
    EXPECT_EQ(node.GetComponent<Platform::Outline>()->distance, (Vec2{5, -5}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Beginning Tween"), 1);
}
