// Tab: one tab of a row of tabs; clicking it selects it, which shows its overlay and opens its linked
// window, after resetting the other tabs of its manager. Put it on a node with a Button (or on its own,
// when it takes the click itself). Either way one click is one selection: a screen that sends a
// request when it opens sends it once.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::UI {

class TabManager;
class Window;

class Tab : public Platform::Component<Tab> {
  public:
    static constexpr float toggleTime = 3;  // passed to the linked window's own animation

    // Resets the manager's other tabs, shows the overlay, opens the linked window.
    void Select();
    // Hides the overlay and closes the linked window, unless it is closed already.
    void ResetTab();

    void Awake() override;
    bool HandlesClick() const override;
    void OnPointerClick(const Platform::PointerEvent&) override;

    Platform::WeakRef<TabManager> manager;
    Platform::WeakRef<Platform::Node> activeOverlay;
    Platform::WeakRef<Window> linkedWindow;
};

}  // namespace Quarvel::UI
