// FriendLinks: the picker behind the team screen's invite button, and the team id behind friend rows.
#include "app/FriendLinks.h"

#include "social/FriendSelectWindow.h"
#include "social/FriendsWindow.h"
#include "social/TeamManager.h"
#include "social/TeamWindow.h"

#include "shell/UIManager.h"

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

void InstallFriendLinks() {
    TeamWindow::Hooks().pickFriend = [](std::function<void(std::int64_t)> chosen) {
        auto& ui = UIManager::Instance();
        auto* picker = ui.GetWindow<FriendSelectWindow>("FriendSelect");
        if (!picker) return;
        picker->Render([chosen = std::move(chosen)](std::shared_ptr<Profile> profile) {
            UIManager::Instance().ToggleWindow("FriendSelect", false, DisableMode::None, true,
                                               FriendSelectWindow::fadeTime);
            if (profile && chosen) chosen(profile->id);
        });
        ui.ToggleWindow("FriendSelect", true, DisableMode::None, true, FriendSelectWindow::fadeTime);
    };
    FriendsWindow::Hooks().teamId = [] { return TeamManager::Instance().TeamId(); };
    FriendsWindow::Hooks().setTeamId = [](std::int64_t id) { TeamManager::Instance().teamId = id; };
}
