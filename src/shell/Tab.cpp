// Tab: selecting and resetting one tab.
#include "shell/Tab.h"

#include "shell/TabManager.h"
#include "shell/UIManager.h"

#include "platform/ui/Button.h"

namespace Quarvel::UI {

void Tab::Awake() {
    if (auto* button = GetNode().GetComponent<Platform::Button>()) button->onClick.Add([this] { Select(); });
}

bool Tab::HandlesClick() const {
    return GetNode().GetComponent<Platform::Button>() == nullptr;
}

void Tab::OnPointerClick(const Platform::PointerEvent&) {
    // The other behaviours of a clicked node hear of the click as well; with a Button here the click
    // has already come through its listener.
    if (HandlesClick()) Select();
}

void Tab::Select() {
    if (TabManager* owner = manager.Get()) {
        for (const auto& entry : owner->tabs) {
            if (Tab* other = entry.Get(); other && other != this) other->ResetTab();
        }
    }
    if (Platform::Node* overlay = activeOverlay.Get()) overlay->SetActive(true);
    if (Window* window = linkedWindow.Get())
        UIManager::Instance().ToggleWindow(window, true, DisableMode::None, false, toggleTime);
}

void Tab::ResetTab() {
    if (Platform::Node* overlay = activeOverlay.Get()) overlay->SetActive(false);
    if (Window* window = linkedWindow.Get(); window && window->GetNode().ActiveSelf())
        UIManager::Instance().ToggleWindow(window, false, DisableMode::None, false, toggleTime);
}

}  // namespace Quarvel::UI
