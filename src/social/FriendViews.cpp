// FriendViews: layout helpers of the friend and profile screens.
#include "social/FriendViews.h"

#include "platform/core/Log.h"
#include "shell/UIManager.h"

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace FriendViews {

// An empty reference is accepted and does nothing, so callers can pass optional labels without a
// check; Show, ShowButton and Wire do the same.
void Write(const Platform::WeakRef<Platform::Label>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

void Show(const Platform::WeakRef<Platform::Node>& node, bool shown) {
    if (auto* n = node.Get()) n->SetActive(shown);
}

// Switches the button's whole node, so whatever hangs below it goes with it.
void ShowButton(const Platform::WeakRef<Platform::Button>& button, bool shown) {
    if (auto* b = button.Get()) b->GetNode().SetActive(shown);
}

// Earlier handlers are removed first, so wiring a button again does not make one press act twice.
void Wire(const Platform::WeakRef<Platform::Button>& button, std::function<void()> action) {
    if (auto* b = button.Get()) {
        b->onClick.RemoveAll();
        b->onClick.Add(std::move(action));
    }
}

void ShowAvatar(const Platform::WeakRef<Platform::Image>& image, const std::shared_ptr<Profile>& profile) {
    if (!profile || !image.Get()) return;
    Platform::WeakRef<Platform::Image> target = image;
    // The picture may arrive after the image is gone, so only a weak reference is captured.
    // Without a picture the layout's empty circle stays.
    profile->GetImage([target](std::shared_ptr<const Platform::Picture> picture) {
        auto* i = target.Get();
        if (!i || !picture) return;
        i->SetColor(Platform::Color::White());  // the layout's colour is the empty circle's
        i->SetPicture(std::move(picture));
    });
}

// The result tells the caller whether the window exists, not that its fade has finished.
bool Open(std::string_view windowId, bool disableOthers) {
    auto& ui = UIManager::Instance();
    if (!ui.GetWindow(windowId)) {
        Platform::Log::Warning("No window {} in this build yet", windowId);
        return false;
    }
    ui.ToggleWindow(windowId, true, disableOthers ? DisableMode::Others : DisableMode::None, true, 0.5f);
    return true;
}

void Close(std::string_view windowId) {
    auto& ui = UIManager::Instance();
    if (ui.GetWindow(windowId)) ui.ToggleWindow(windowId, false, DisableMode::None, true, 0.5f);
}

// Closes a screen and makes sure the player is left on a main one. Closing "Profile" over an
// active "Friends" stays on Friends; with no other hub active, the main menu opens and disables
// the rest.
void CloseToHub(std::string_view windowId) {
    Close(windowId);
    auto& ui = UIManager::Instance();
    for (const char* hub : {"MainMenu", "Friends", "Leaderboards", "Profile", "Team", "Chat", "Options"}) {
        // Compares the text, as windowId is a string_view. The screen being closed must not count
        // as the one to stay on.
        if (hub == windowId) continue;
        // A screen still fading out after another replaced it is gone, not a place to stay on.
        if (auto* window = ui.GetWindow(hub); window && window->Active() && !window->Closing()) return;
    }
    // Checked first so that a missing menu does not make Open log a warning.
    if (ui.GetWindow("MainMenu")) Open("MainMenu", true);
}

}  // namespace FriendViews
