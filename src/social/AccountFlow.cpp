// AccountFlow: the save record, the main menu and the group switch.
#include "social/AccountFlow.h"

#include "persist/Player.h"
#include "platform/core/Log.h"
#include "shell/UIManager.h"
#include "social/MainMenuWindow.h"

namespace AccountFlow {

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Takes a signed-in player from the account screens into the main menu: it stores the account,
// fills the menu from a profile and swaps the window groups behind a loading cover. The functions
// hold no state of their own; they work on the shared Player and UIManager and name windows by
// their ids.
void Open(const char* windowId) {
    UIManager::Instance().ToggleWindow(windowId, true, DisableMode::Others, true, fadeTime);
}

bool StoreAccount(const OnlineAccount& account) {
    auto& player = Player::Instance();
    player.database.online = account;
    if (player.Save()) return true;
    Platform::Log::Error("The account could not be saved; it stays signed in until the game closes");
    return false;
}

void FillMainMenu(const std::shared_ptr<Profile>& profile, bool showRegister) {
    if (!profile) return;
    // The friend list reloads here once friends exist.
    auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu");
    if (!menu) {
        Platform::Log::Error("No main menu to show the profile on");
        return;
    }
    menu->SetUserName(profile->name);
    menu->SetOnlineFriends(profile->onlineFriends);
    menu->ShowRegisterButton(showRegister);
    profile->GetImage([](std::shared_ptr<const Platform::Picture> picture) {
        // The picture may arrive later, so the menu is looked up again; the pointer from above
        // might no longer be valid by then.
        if (auto* shown = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
            shown->SetAvatar(std::move(picture));
    });
}

void EnterMainMenu(DisableMode mode) {
    // The swap runs in the callback of the "Loading" toggle, not after the call, and "Loading" is
    // closed last so that it covers the other three steps. The mode is captured by value because
    // this function may have returned by then.
    UIManager::Instance().ToggleWindow("Loading", true, DisableMode::None, false, 3, [mode] {
        auto& ui = UIManager::Instance();
        ui.ToggleWindow("StartGroup", false, DisableMode::None, false, fadeTime);
        ui.ToggleWindow("MainSafeArea", true, mode, false, fadeTime);
        ui.ToggleWindow("MainMenu", true, DisableMode::None, false, fadeTime);
        ui.ToggleWindow("Loading", false, DisableMode::None, false, 3);
    });
}

}  // namespace AccountFlow
