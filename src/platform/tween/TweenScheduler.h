// TweenScheduler: steps every live tween once per frame, on scaled or real time. Main thread only.
//
// A tween animates a value from one end to the other through a setter. Tweens created during a
// step (from a callback) start with the next step. A callback that throws is logged and its tween
// killed, so one bad animation never stops the frame.
//
// With reduced motion an animation lands on its end at its first step, skipping its delay, and an
// endless one rests on its start value; bare timers (Delay) keep their time, as game logic counts
// on them.
#pragma once

#include "platform/tween/Color.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/Vec2.h"

#include <functional>
#include <memory>
#include <vector>

namespace Platform {

struct TweenState {
    std::function<void(float eased)> apply;  // sets the value for an eased progress 0..1
    double duration = 0;
    double delayLeft = 0;
    double elapsed = 0;
    Ease ease = Ease::Linear;
    int loops = 1;
    int completedRuns = 0;
    LoopType loopType = LoopType::Restart;
    TimeMode timeMode = TimeMode::Scaled;
    bool backwards = false;  // the current run of a yoyo goes back
    bool started = false;
    bool done = false;  // finished or killed
    bool linked = false;
    bool resting = false;  // an endless animation stopped by reduced motion
    bool timer = false;    // a bare Delay(): game timekeeping, never held back by a step limit
    std::weak_ptr<const void> lifetime;
    std::function<void(float)> onStep;
    std::function<void()> onLoop;
    std::function<void()> onComplete;
};

class TweenScheduler {
  public:
    static TweenScheduler& Instance();

    template <typename T>
    TweenHandle To(T from, T to, double duration, std::function<void(const T&)> setter) {
        return Add(duration,
                   [from, to, setter = std::move(setter)](float eased) { setter(Lerp(from, to, eased)); });
    }
    TweenHandle To(float from, float to, double duration, std::function<void(const float&)> setter) {
        return To<float>(from, to, duration, std::move(setter));
    }
    TweenHandle To(Vec2 from, Vec2 to, double duration, std::function<void(const Vec2&)> setter) {
        return To<Vec2>(from, to, duration, std::move(setter));
    }
    TweenHandle To(Color from, Color to, double duration, std::function<void(const Color&)> setter) {
        return To<Color>(from, to, duration, std::move(setter));
    }
    // Waits, then completes: a timer on the frame clock.
    TweenHandle Delay(double seconds, std::function<void()> onDone);

    // One frame: scaled and real seconds since the last step. With a limit (seconds, 0: none) an
    // animation moves at most that far in one step, so a stall shows as a pause; bare timers always
    // take the whole time, so what waits on them is not late.
    void Step(double scaledSeconds, double realSeconds, double animationLimit = 0);
    // Kills every tween without completion.
    void KillAll();
    // Tweens not yet finished or killed, including those created during this frame.
    std::size_t ActiveCount() const;
    // Real seconds until a step would change something: 0 while an animation moves, the time left
    // of the nearest delay or timer, infinity when nothing waits. The frame loop sleeps that long on
    // a still screen.
    double SecondsToNextStep(double timeScale) const;

    void SetReduceMotion(bool on) { reduceMotion = on; }
    bool ReduceMotion() const { return reduceMotion; }

  private:
    TweenHandle Add(double duration, std::function<void(float)> apply);
    void Advance(TweenState& tween, double seconds);
    void ApplyRun(TweenState& tween);

    std::vector<std::shared_ptr<TweenState>> running;
    std::vector<std::shared_ptr<TweenState>> added;
    bool stepping = false;
    bool reduceMotion = false;
};

}  // namespace Platform
