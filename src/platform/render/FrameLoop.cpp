// FrameLoop: the frame sequence and its pacing.
#include "platform/render/FrameLoop.h"

#include "platform/core/FrameTime.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Platform {

bool FrameLoop::RunFrame(double realSeconds) {
    const auto start = std::chrono::steady_clock::now();
    const auto done = [&](bool drew) {
        if (onFrameDone)
            onFrameDone(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                        drew);
        return drew;
    };
    if (pollInput && !pollInput()) running = false;
    MainThreadQueue::Instance().Drain();
    FrameTime& time = FrameTime::Instance();
    time.Advance(realSeconds);
    canvas.Update(time.Delta());
    if (onFrame) onFrame(time.UnscaledDelta());
    TweenScheduler::Instance().Step(time.Delta(), time.UnscaledDelta(), tweenStepLimit);
    Node::FlushDestroyed();
    canvas.Layout();
    // Nothing moved, faded or changed text: the last picture still stands.
    if (Node::Revision() == drawnRevision && !renderer.WantsFrame()) return done(false);
    renderer.Render(canvas);
    drawnRevision = Node::Revision();
    return done(true);
}

double FrameLoop::IdleSeconds(bool drew) {
    const double requested = FrameTime::Instance().TakeRequestedWithin();
    if (drew || !running || idleHeartbeat <= 0) return 0;
    const double tweens = TweenScheduler::Instance().SecondsToNextStep(FrameTime::Instance().timeScale);
    return std::max(0.0, std::min({idleHeartbeat, requested, tweens}));
}

void FrameLoop::Run(int framesPerSecond) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, framesPerSecond)));
    auto last = Clock::now();
    auto next = last;
    running = true;
    if (tweenStepLimit <= 0) tweenStepLimit = defaultTweenStepLimit;
    while (running) {
        const auto now = Clock::now();
        const bool drew = RunFrame(std::chrono::duration<double>(now - last).count());
        last = now;
        next += period;
        const auto after = Clock::now();
        if (next < after) next = after;  // late: start the next frame now, never several at once
        const double idle = IdleSeconds(drew);
        // A still screen sleeps once, for all of its idle time (woken by input or a post); the
        // frame period then still holds, so a stream of input runs at most one frame a period.
        const double left = idle - std::chrono::duration<double>(Clock::now() - now).count();
        if (left > 0) MainThreadQueue::Instance().WaitForWake(left, waitForInput);
        std::this_thread::sleep_until(next);
        if (left > 0) next = std::max(next, Clock::now());
    }
}

}  // namespace Platform
