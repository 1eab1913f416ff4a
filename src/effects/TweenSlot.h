// TweenSlot: the one running tween a component owns. Starting a new run replaces (kills) the old one;
// a copied component starts with an empty slot, so it never kills its original's tween.
#pragma once

#include "platform/tween/TweenHandle.h"

namespace Quarvel::UI {

class TweenSlot {
  public:
    TweenSlot() = default;
    TweenSlot(const TweenSlot&) {}
    TweenSlot& operator=(const TweenSlot&) { return *this; }

    // Kills the tween held so far and keeps this one.
    void Replace(Platform::TweenHandle tween) {
        handle.Kill();
        handle = tween;
    }
    void Kill() { handle.Kill(); }
    bool IsActive() const { return handle.IsActive(); }

  private:
    Platform::TweenHandle handle;
};

}  // namespace Quarvel::UI
