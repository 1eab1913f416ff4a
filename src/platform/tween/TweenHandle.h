// TweenHandle: a weak handle to one running tween. Settings chain on it; once the tween finished or was
// killed every call is harmless and does nothing.
#pragma once

#include "platform/tween/Ease.h"

#include <functional>
#include <memory>

namespace Platform {

enum class LoopType { Restart, Yoyo };  // Yoyo: back and forth
enum class TimeMode { Scaled, Real };   // Real ignores the game's time scale

struct TweenState;

class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<TweenState> state) : state(std::move(state)) {}

    TweenHandle& SetEase(Ease ease);
    // Wait before the first run starts, in seconds of the tween's time mode.
    TweenHandle& SetDelay(double seconds);
    // count is the number of runs (1 = play once); -1 repeats without end.
    TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
    TweenHandle& SetTimeMode(TimeMode mode);
    // The tween dies quietly (no completion) once this object is gone, e.g. the node it animates.
    TweenHandle& Link(std::weak_ptr<const void> lifetime);
    // After every step, with the linear progress of the current run (0..1).
    TweenHandle& OnStep(std::function<void(float progress)> callback);
    // At the end of every run but the last.
    TweenHandle& OnLoop(std::function<void()> callback);
    // Once, when the last run ends. Never after Kill().
    TweenHandle& OnComplete(std::function<void()> callback);

    // Stops the tween where it stands, without its completion callback.
    void Kill();
    bool IsActive() const;

  private:
    std::weak_ptr<TweenState> state;
};

}  // namespace Platform
