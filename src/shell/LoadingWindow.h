// LoadingWindow: the loading screen ("Loading") that covers larger screen changes. Its entry plays the
// fill, the logo's turn and the logo's zoom forwards and ends with the zoom; its exit plays them
// backwards and ends with the fill. Callers open it without fading, switch screens in the open's
// callback, close it the same way and carry on in the close's callback:
//
//   UIManager::Instance().ToggleWindow("Loading", true, DisableMode::None, false, 3, [] { ...switch... });
#pragma once

#include "shell/Window.h"

#include "effects/FillChange.h"
#include "effects/UIRotate.h"
#include "effects/UIScale.h"
#include "platform/ui/Image.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::UI {

class LoadingWindow : public Platform::Component<LoadingWindow, Window> {
  public:
    // The effects keep their own durations and easing; the toggle's time is not used.
    void EntryAnimation(float fadeTime, std::function<void()> onDone) override;
    void ExitAnimation(float fadeTime, std::function<void()> onDone) override;

    Platform::WeakRef<Platform::Image> background;
    Platform::WeakRef<FillChange> fillChange;
    Platform::WeakRef<UIRotate> logoRotate;
    Platform::WeakRef<UIScale> logoScale;
};

}  // namespace Quarvel::UI
