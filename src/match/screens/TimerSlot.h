// TimerSlot: the one worker-thread timer a screen owns. Replacing or clearing it stops the old timer;
// a copied component starts without one, so a template's copy never stops its original's poll.
#pragma once

#include "platform/core/Time.h"

#include <memory>

class TimerSlot {
  public:
    TimerSlot() = default;
    TimerSlot(const TimerSlot&) {}
    TimerSlot& operator=(const TimerSlot&) { return *this; }
    ~TimerSlot() { Stop(); }

    void Replace(std::unique_ptr<Platform::Timer> next) {
        Stop();
        timer = std::move(next);
    }
    void Stop() {
        if (timer) timer->Stop();
        timer.reset();
    }
    bool Running() const { return timer != nullptr; }

  private:
    std::unique_ptr<Platform::Timer> timer;
};
