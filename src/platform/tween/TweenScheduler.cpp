// TweenScheduler: per-frame stepping of tweens, with delays, loops and carried-over time.
#include "platform/tween/TweenScheduler.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Platform {

// Add puts each new tween in `added`, and the next Step moves it to `running`, advances it by
// scaled or real seconds, and erases the finished ones after the walk. Advance spends that time
// first on the delay, then on runs, and ApplyRun turns the elapsed part of a run into an eased
// value for the setter. The two lists own the states while handles reach them through weak
// pointers, so killing a tween is just setting `done`.
TweenScheduler& TweenScheduler::Instance() {
    static TweenScheduler* scheduler = new TweenScheduler();  // lives until the process ends
    return *scheduler;
}

TweenHandle TweenScheduler::Add(double duration, std::function<void(float)> apply) {
    auto state = std::make_shared<TweenState>();
    state->apply = std::move(apply);
    state->duration = std::max(0.0, duration);
    added.push_back(state);
    return TweenHandle(state);
}

// A timer is a tween of zero length: once the delay has run out, its single run ends at once and
// onDone fires as the completion. The zero duration also keeps it out of the reduced-motion branch
// in Advance.
TweenHandle TweenScheduler::Delay(double seconds, std::function<void()> onDone) {
    auto handle = Add(0, [](float) {}).SetDelay(seconds).OnComplete(std::move(onDone));
    // Add has just pushed this state, so the last entry is the new timer.
    added.back()->timer = true;
    return handle;
}

void TweenScheduler::Step(double scaledSeconds, double realSeconds, double animationLimit) {
    if (!added.empty()) {
        running.insert(running.end(), added.begin(), added.end());
        added.clear();
    }
    stepping = true;
    // Callbacks may add tweens (they go to `added`) or kill any tween (it is only marked), so
    // `running` keeps its shape for the whole walk.
    for (std::size_t i = 0; i < running.size(); ++i) {
        TweenState& tween = *running[i];
        if (tween.done) continue;
        // An empty weak pointer also counts as expired, so without `linked` a tween that was never
        // tied to an object would die here.
        if (tween.linked && tween.lifetime.expired()) {
            tween.done = true;
            continue;
        }
        try {
            const double seconds = tween.timeMode == TimeMode::Real ? realSeconds : scaledSeconds;
            // With a limit of 0.1, a stall of 2 seconds moves an animation by 0.1 but a timer by
            // the full 2.
            Advance(tween, animationLimit > 0 && !tween.timer ? std::min(seconds, animationLimit) : seconds);
        } catch (const std::exception& e) {
            Log::Error("Tween callback failed: {}", e.what());
            tween.done = true;
        } catch (...) {
            Log::Error("Tween callback failed: unknown exception");
            tween.done = true;
        }
    }
    stepping = false;
    std::erase_if(running, [](const auto& tween) { return tween->done; });
}

void TweenScheduler::ApplyRun(TweenState& tween) {
    // A zero duration counts as a finished run, which also avoids dividing by zero.
    const double progress = tween.duration > 0 ? std::clamp(tween.elapsed / tween.duration, 0.0, 1.0) : 1.0;
    const auto p = static_cast<float>(progress);
    // Going back mirrors the progress before easing, so the value retraces the same curve: at p =
    // 0.25 the curve is read at 0.75. onStep still gets the plain 0.25.
    tween.apply(EaseValue(tween.ease, tween.backwards ? 1.0f - p : p));
    if (tween.onStep && !tween.done) tween.onStep(p);
}

void TweenScheduler::Advance(TweenState& tween, double seconds) {
    seconds = std::max(0.0, seconds);
    if (reduceMotion && tween.duration > 0) {
        if (tween.resting) return;
        tween.delayLeft = 0;
        tween.started = true;
        if (tween.loops < 0) {
            tween.resting = true;
            tween.elapsed = 0;
            ApplyRun(tween);
            return;
        }
        // Every run left ends now, so loop callbacks and the yoyo's last direction hold; the small
        // extra keeps rounding from leaving the last run a hair short.
        tween.elapsed = tween.duration * (tween.loops - tween.completedRuns + 1e-6);
        // Elapsed already covers the runs left, so the step's own time is dropped. With duration
        // 2, three loops and one run done it is about 4.000002, and the loop below ends both
        // remaining runs in this call.
        seconds = 0;
    }
    if (tween.delayLeft > 0) {
        tween.delayLeft -= seconds;
        if (tween.delayLeft > 0) return;
        // The time left over after the delay goes into the first run: a delay of 0.5 and a step of
        // 0.7 leave -0.2, so the run starts 0.2 seconds in.
        seconds = -tween.delayLeft;
        tween.delayLeft = 0;
    }
    tween.started = true;
    tween.elapsed += seconds;
    if (tween.duration > 0 && tween.loops < 0 && tween.elapsed > 2 * tween.duration) {
        // An endless tween after a long stall: drop the whole runs it missed instead of replaying them.
        const double skipped = std::floor(tween.elapsed / tween.duration) - 1;
        // One whole run is kept so that the loop below still ends a run and calls onLoop once.
        // With duration 1 and elapsed 5.3, four runs are dropped and 1.3 remains.
        tween.elapsed -= skipped * tween.duration;
        // An odd number of dropped runs leaves a yoyo facing the other way; an even number changes
        // nothing.
        if (tween.loopType == LoopType::Yoyo && std::fmod(skipped, 2.0) == 1.0)
            tween.backwards = !tween.backwards;
    }
    // A run of zero length ends at once; an endless one then ends once per step, never spinning.
    bool zeroRunDone = false;
    while (tween.elapsed >= tween.duration && !zeroRunDone) {
        zeroRunDone = tween.duration <= 0;
        tween.elapsed = tween.duration > 0 ? tween.elapsed - tween.duration : 0;
        // The run that ends is applied at exactly its full length, so the setter sees the end
        // value, and the rest is put back for the next run. With duration 1 and elapsed 1.3, the
        // setter gets progress 1 first and 0.3 after the loop.
        const double carried = tween.elapsed;
        tween.elapsed = tween.duration;
        ApplyRun(tween);
        tween.elapsed = carried;
        // The setter or onStep may have killed the tween, and a killed one must not reach its
        // completion.
        if (tween.done) return;
        ++tween.completedRuns;
        if (tween.loops >= 0 && tween.completedRuns >= tween.loops) {
            // Marked before the callback, so a handle used inside onComplete already reports the
            // tween as inactive.
            tween.done = true;
            if (tween.onComplete) tween.onComplete();
            return;
        }
        if (tween.loopType == LoopType::Yoyo) tween.backwards = !tween.backwards;
        if (tween.onLoop) tween.onLoop();
        if (tween.done) return;
    }
    // Shows how far the current run has come. A zero-length run has already been applied in the
    // loop, and a second call would only repeat its end value.
    if (!zeroRunDone) ApplyRun(tween);
}

void TweenScheduler::KillAll() {
    for (auto& tween : running) tween->done = true;
    for (auto& tween : added) tween->done = true;
    // A callback may call this during a step, while Step still walks `running` and holds a
    // reference to a state in it. The entries are then only marked, and Step erases them after the
    // walk.
    if (!stepping) running.clear();
    added.clear();
}

std::size_t TweenScheduler::ActiveCount() const {
    const auto live = [](const auto& tween) { return !tween->done; };
    return static_cast<std::size_t>(std::count_if(running.begin(), running.end(), live) +
                                    std::count_if(added.begin(), added.end(), live));
}

double TweenScheduler::SecondsToNextStep(double timeScale) const {
    double soonest = std::numeric_limits<double>::infinity();
    const auto consider = [&](const TweenState& tween) {
        if (tween.done || tween.resting) return;
        if (tween.linked && tween.lifetime.expired()) return;
        // Advance skips the delay of such a tween under reduced motion, so the next step changes
        // it however long the delay is.
        const bool landsAtOnce = reduceMotion && tween.duration > 0;
        if (tween.delayLeft <= 0 || landsAtOnce) {
            soonest = 0;
            return;
        }
        if (tween.timeMode == TimeMode::Real) {
            soonest = std::min(soonest, tween.delayLeft);
        } else if (timeScale > 0) {
            // Scaled delays are converted to real time: 2 seconds left at a time scale of 0.5 take
            // 4. At a scale of 0 they do not run down, so they are left out.
            soonest = std::min(soonest, tween.delayLeft / timeScale);
        }
    };
    for (const auto& tween : running) consider(*tween);
    for (const auto& tween : added) consider(*tween);
    return soonest;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto s = state.lock()) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(double seconds) {
    // A delay still counting down can be replaced. After the start it is ignored, as Advance would
    // otherwise hold a run still in the middle.
    if (auto s = state.lock(); s && !s->started) s->delayLeft = std::max(0.0, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
    if (auto s = state.lock()) {
        // Any negative count means endless, and 0 is raised to a single run.
        s->loops = count < 0 ? -1 : std::max(1, count);
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetTimeMode(TimeMode mode) {
    if (auto s = state.lock()) s->timeMode = mode;
    return *this;
}

TweenHandle& TweenHandle::Link(std::weak_ptr<const void> lifetime) {
    if (auto s = state.lock()) {
        s->lifetime = std::move(lifetime);
        s->linked = true;
    }
    return *this;
}

TweenHandle& TweenHandle::OnStep(std::function<void(float)> callback) {
    if (auto s = state.lock()) s->onStep = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnLoop(std::function<void()> callback) {
    if (auto s = state.lock()) s->onLoop = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto s = state.lock()) s->onComplete = std::move(callback);
    return *this;
}

void TweenHandle::Kill() {
    if (auto s = state.lock()) s->done = true;
}

bool TweenHandle::IsActive() const {
    auto s = state.lock();
    return s && !s->done;
}

}  // namespace Platform
