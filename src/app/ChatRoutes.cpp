// ChatRoutes: the screens of other folders that the chat, team and lobby code cannot see from their
// own: the game channel's screens, the player's team for the game invitation, and the friend picker.
#include "app/ChatRoutes.h"

#include "match/screens/GameInviteWindow.h"
#include "match/screens/GamePreGameWindow.h"
#include "match/screens/GameViewWindow.h"
#include "platform/core/Log.h"
#include "shell/UIManager.h"
#include "social/ChatManager.h"
#include "social/FriendSelectWindow.h"
#include "social/TeamManager.h"
#include "social/TeamWindow.h"

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace {

constexpr float pickerFade = 0.5f;

void ClosePicker() {
    auto& ui = UIManager::Instance();
    if (ui.GetWindow("FriendSelect"))
        ui.ToggleWindow("FriendSelect", false, DisableMode::None, true, pickerFade);
}

// Opens the online-friend picker over the screen; `closeAtOnce`: the choice closes it before the
// invitation goes out (the team screen), else the caller closes it once the server answered.
void PickFriend(std::function<void(std::int64_t)> chosen, bool closeAtOnce) {
    auto& ui = UIManager::Instance();
    auto* picker = ui.GetWindow<FriendSelectWindow>("FriendSelect");
    if (!picker) {
        Platform::Log::Warning("No window FriendSelect to pick a friend from");
        return;
    }
    picker->Render([chosen = std::move(chosen), closeAtOnce](std::shared_ptr<Profile> friendProfile) {
        if (closeAtOnce) ClosePicker();
        if (friendProfile) chosen(friendProfile->id);
    });
    ui.ToggleWindow("FriendSelect", true, DisableMode::None, true, pickerFade);
}

}  // namespace

void StartChat() {
    static bool routed = false;
    auto& chat = ChatManager::Instance();
    TeamManager::Instance();  // its handlers, and the team chat's route
    if (routed) return;
    routed = true;
    chat.Route(ChatManager::Channel::Game, [](const ChatManager::Line& line) {
        if (auto* pregame = UIManager::Instance().GetWindow<GamePreGameWindow>("GamePreGame"))
            pregame->AddMessage(line.sender, line.name, line.message);
        if (auto* lobby = UIManager::Instance().GetWindow<GameViewWindow>("GameView"))
            lobby->AddMessage(line.sender, line.name, line.message);
    });
    auto& team = GameInviteWindow::Hooks();
    team.teamId = [] { return TeamManager::Instance().TeamId(); };
    team.clearTeam = [] { TeamManager::Instance().ClearTeam(); };
    TeamWindow::Hooks().pickFriend = [](std::function<void(std::int64_t)> chosen) {
        PickFriend(std::move(chosen), true);
    };
    auto& lobby = GameViewWindow::Hooks();
    lobby.pickFriend = [](std::function<void(std::int64_t)> chosen) { PickFriend(std::move(chosen), false); };
    lobby.closePicker = ClosePicker;
}
