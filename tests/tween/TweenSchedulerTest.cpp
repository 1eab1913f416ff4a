// Tests of the tween scheduler: timing, loops, callbacks, kill and time modes, on a hand-driven frame clock.
#include "platform/tween/TweenScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Platform;

namespace {

// Keeps each value a tween writes, in order. The setter captures this, so a Recorder must stay in
// place for as long as its tween may run. Last gives -1 when nothing was written, a value outside
// the ranges animated in these tests.
struct Recorder {
    std::vector<float> values;
    std::function<void(const float&)> Setter() {
        return [this](const float& v) { values.push_back(v); };
    }
    float Last() const { return values.empty() ? -1.0f : values.back(); }
};

}  // namespace

TEST(TweenScheduler, RunsOverItsDurationWithEaseAndCompletesOnce) {
    TweenScheduler scheduler;
    Recorder value;
    int completions = 0;
    scheduler.To(0.0f, 100.0f, 1.0, value.Setter()).SetEase(Ease::InQuad).OnComplete([&] { ++completions; });
    // Step takes the scaled time first and the real time second, both in seconds. Here 0.5 squared
    // times 100 gives 25.
    scheduler.Step(0.5, 0.5);
    EXPECT_FLOAT_EQ(value.Last(), 25.0f);  // in-quad at half time is a quarter of the way
    scheduler.Step(0.75, 0.75);            // overshoot lands exactly on the end
    EXPECT_FLOAT_EQ(value.Last(), 100.0f);
    EXPECT_EQ(completions, 1);
    // A step after the end must neither complete the tween again nor keep it in the active count.
    scheduler.Step(1, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scheduler.ActiveCount(), 0u);
}

TEST(TweenScheduler, DelayHoldsTheValueThenCarriesTheRemainder) {
    TweenScheduler scheduler;
    Recorder value;
    scheduler.To(0.0f, 10.0f, 1.0, value.Setter()).SetDelay(0.5);
    scheduler.Step(0.4, 0.4);
    // During the delay the setter is not called at all, not even with the start value.
    EXPECT_TRUE(value.values.empty());
    // The frame that crosses the end of the delay passes its remainder on: 0.4 + 0.3 - 0.5 leaves
    // 0.2 s of a 1 s tween to 10, which gives 2.
    scheduler.Step(0.3, 0.3);  // 0.1 s past the delay
    EXPECT_NEAR(value.Last(), 2.0f, 1e-4);
}

TEST(TweenScheduler, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        std::vector<float> expected;  // value after each 0.5 s frame of a 1 s tween 0 -> 10, 3 runs
    };
    // A frame that ends exactly on a run's end already shows the next run's start: Restart reads 0
    // at 1.0 s, while Yoyo reads 10 because its second run begins there. Only the last run rests
    // on its own end, 10 in both cases.
    const std::vector<Case> cases{
        {LoopType::Restart, {5, 0, 5, 0, 5, 10}},
        {LoopType::Yoyo, {5, 10, 5, 0, 5, 10}},
    };
    for (const auto& c : cases) {
        TweenScheduler scheduler;
        std::vector<float> seen;
        int loopsSeen = 0, completions = 0;
        // Two tweens with the same timing run side by side: this one counts the callbacks, the
        // next one records the values.
        scheduler.To(0.0f, 10.0f, 1.0, [&](const float&) {})
            .SetLoops(3, c.type)
            .OnLoop([&] { ++loopsSeen; })
            .OnComplete([&] { ++completions; });
        float last = 0;
        scheduler.To(0.0f, 10.0f, 1.0, [&](const float& v) { last = v; }).SetLoops(3, c.type);
        // Three runs of 1 s take six frames of 0.5 s. The two further frames show that no callback
        // fires after the end.
        for (int frame = 0; frame < 8; ++frame) {
            scheduler.Step(0.5, 0.5);
            if (frame < 6) seen.push_back(last);
        }
        EXPECT_EQ(seen, c.expected) << static_cast<int>(c.type);
        // Three runs have two joints between them; the end of the last run is reported by
        // OnComplete instead.
        EXPECT_EQ(loopsSeen, 2);
        EXPECT_EQ(completions, 1);
    }
}

TEST(TweenScheduler, EndlessLoopSurvivesALongStallWithoutReplayingEveryRun) {
    TweenScheduler scheduler;
    float last = -1;
    int loops = 0;
    auto handle = scheduler.To(0.0f, 1.0f, 0.1, [&](const float& v) { last = v; })
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnLoop([&] { ++loops; });
    // One step covers about 10,000 runs of 0.1 s. Firing OnLoop for each of them would make a
    // stall longer still, so fewer than five calls are accepted, and the value must stay within 0
    // to 1.
    scheduler.Step(1000.05, 1000.05);
    EXPECT_TRUE(handle.IsActive());
    EXPECT_LT(loops, 5);
    EXPECT_GE(last, 0.0f);
    EXPECT_LE(last, 1.0f);
}

TEST(TweenScheduler, KillStopsWithoutCompletionAndStaleHandlesAreHarmless) {
    TweenScheduler scheduler;
    Recorder value;
    int completions = 0;
    auto handle = scheduler.To(0.0f, 10.0f, 1.0, value.Setter()).OnComplete([&] { ++completions; });
    scheduler.Step(0.5, 0.5);
    handle.Kill();
    scheduler.Step(1, 1);
    // Still the 5 written before the kill: killing neither jumps to the end nor lets a later step
    // write.
    EXPECT_FLOAT_EQ(value.Last(), 5.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(handle.IsActive());
    handle.Kill();  // already gone
    // Setters on a dead handle must do nothing and still return something that can be chained.
    handle.SetEase(Ease::OutBack).SetDelay(1);

    TweenHandle finished = scheduler.To(0.0f, 1.0f, 0.1, value.Setter()).OnComplete([&] { ++completions; });
    scheduler.Step(1, 1);
    // The tween has already completed, so this kill must leave the count at the one completion it
    // made.
    finished.Kill();
    EXPECT_EQ(completions, 1);
}

TEST(TweenScheduler, CallbacksMayKillAndCreateTweensDuringAStep) {
    TweenScheduler scheduler;
    TweenHandle second;
    float secondValue = -1;
    bool chained = false;
    // The callback captures second by reference, because that handle is assigned only after this
    // tween is made. When it runs, it removes one tween and adds another while the scheduler is in
    // the middle of a step.
    scheduler.To(0.0f, 1.0f, 0.5, [](const float&) {}).OnComplete([&] {
        second.Kill();
        // A chained tween starts with the next frame.
        scheduler.To(0.0f, 1.0f, 1.0, [&](const float& v) { chained = v > 0; });
    });
    second = scheduler.To(0.0f, 1.0f, 10.0, [&](const float& v) { secondValue = v; });
    scheduler.Step(0.5, 0.5);
    EXPECT_FALSE(second.IsActive());
    // The new tween gets no time from the step that created it; the next step brings it to 0.5,
    // which sets chained.
    EXPECT_FALSE(chained);
    scheduler.Step(0.5, 0.5);
    EXPECT_TRUE(chained);
}

TEST(TweenScheduler, RealTimeTweensIgnoreTheTimeScale) {
    TweenScheduler scheduler;
    float scaled = 0, real = 0;
    scheduler.To(0.0f, 1.0f, 1.0, [&](const float& v) { scaled = v; });
    scheduler.To(0.0f, 1.0f, 1.0, [&](const float& v) { real = v; }).SetTimeMode(TimeMode::Real);
    // Scaled time stands still while 0.5 s of real time pass, so only the tween in Real mode
    // moves.
    scheduler.Step(0.0, 0.5);  // game paused
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST(TweenScheduler, ThrowingCallbackKillsOnlyItsTween) {
    TweenScheduler scheduler;
    float other = 0;
    auto bad = scheduler.To(0.0f, 1.0f, 1.0, [](const float&) { throw std::runtime_error("boom"); });
    // Made after the throwing tween, yet it must still get its 0.5 in the same step: the exception
    // may not leave Step or cut it short.
    scheduler.To(0.0f, 1.0f, 1.0, [&](const float& v) { other = v; });
    scheduler.Step(0.5, 0.5);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FLOAT_EQ(other, 0.5f);
}

TEST(TweenScheduler, LinkedTweenDiesWithItsTarget) {
    TweenScheduler scheduler;
    auto target = std::make_shared<int>(0);
    int completions = 0;
    auto handle = scheduler
                      .To(0.0f, 1.0f, 1.0,
                          [target = std::weak_ptr<int>(target)](const float&) {
                              if (!target.lock()) throw std::logic_error("setter ran after its target died");
                          })
                      .Link(target)
                      .OnComplete([&] { ++completions; });
    scheduler.Step(0.5, 0.5);
    target.reset();
    scheduler.Step(1, 1);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST(TweenScheduler, VectorsColoursAndDelayTimers) {
    TweenScheduler scheduler;
    Vec2 position;
    Color colour;
    bool fired = false;
    scheduler.To(Vec2{0, 0}, Vec2{10, -20}, 1.0, [&](const Vec2& v) { position = v; });
    // Each channel moves on its own: at half time red has risen from 0 to 0.5 while alpha has
    // fallen from 1 to 0.5.
    scheduler.To(Color::Black(), Color::White().WithAlpha(0), 1.0, [&](const Color& c) { colour = c; });
    scheduler.Delay(0.75, [&] { fired = true; });
    scheduler.Step(0.5, 0.5);
    EXPECT_EQ(position, (Vec2{5, -10}));
    EXPECT_FLOAT_EQ(colour.r, 0.5f);
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    // The timer is at 0.5 of its 0.75 s; the second step takes it to 1.0 and past its end.
    EXPECT_FALSE(fired);
    scheduler.Step(0.5, 0.5);
    EXPECT_TRUE(fired);
}

TEST(TweenScheduler, ReducedMotionLandsAnimationsAtOnceAndKeepsTimers) {
    TweenScheduler scheduler;
    // Set before the tweens are made, so all of them begin under reduced motion.
    scheduler.SetReduceMotion(true);
    Recorder plain, delayed, yoyo, endless;
    int completions = 0, loops = 0;
    bool timerFired = false;
    scheduler.To(0.0f, 100.0f, 0.5, plain.Setter()).SetEase(Ease::OutBack).OnComplete([&] { ++completions; });
    scheduler.To(0.0f, 10.0f, 0.4, delayed.Setter()).SetDelay(1.0).OnComplete([&] { ++completions; });
    scheduler.To(0.0f, 10.0f, 0.1, yoyo.Setter()).SetLoops(3, LoopType::Yoyo).OnLoop([&] { ++loops; });
    scheduler.To(2.0f, 7.0f, 1.0, endless.Setter()).SetLoops(-1, LoopType::Yoyo);
    scheduler.Delay(0.75, [&] { timerFired = true; });

    scheduler.Step(1.0 / 60, 1.0 / 60);
    EXPECT_FLOAT_EQ(plain.Last(), 100.0f);
    EXPECT_FLOAT_EQ(delayed.Last(), 10.0f);  // its delay is skipped too
    EXPECT_EQ(completions, 2);
    EXPECT_FLOAT_EQ(yoyo.Last(), 10.0f);  // three runs: there, back, there
    // The callbacks fire as in a full run: three runs still report their two joints although they
    // land in a single frame.
    EXPECT_EQ(loops, 2);
    EXPECT_FLOAT_EQ(endless.Last(), 2.0f);  // rests where it starts
    EXPECT_FALSE(timerFired);               // a timer keeps its time

    const auto endlessWrites = endless.values.size();
    scheduler.Step(1.0, 1.0);
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(endless.values.size(), endlessWrites);  // a resting loop no longer writes
    // The endless loop is the one left: it rests without writing but stays active, while the three
    // finite tweens and the timer are gone.
    EXPECT_EQ(scheduler.ActiveCount(), 1u);
}
