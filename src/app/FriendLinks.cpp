// FriendLinks: the team id behind friend rows.
#include "app/FriendLinks.h"

#include "social/FriendsWindow.h"
#include "social/TeamManager.h"

void InstallFriendLinks() {
    FriendsWindow::Hooks().teamId = [] { return TeamManager::Instance().TeamId(); };
    FriendsWindow::Hooks().setTeamId = [](std::int64_t id) { TeamManager::Instance().teamId = id; };
}
