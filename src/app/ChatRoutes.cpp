// ChatRoutes: the game channel's screens, which the chat code cannot see from its own folder.
#include "app/ChatRoutes.h"

#include "match/screens/GameInviteWindow.h"
#include "match/screens/GamePreGameWindow.h"
#include "match/screens/GameViewWindow.h"
#include "shell/UIManager.h"
#include "social/ChatManager.h"
#include "social/TeamManager.h"

void StartChat() {
    static bool routed = false;
    auto& chat = ChatManager::Instance();
    TeamManager::Instance();  // its handlers, and the team chat's route
    if (routed) return;
    routed = true;
    chat.Route(ChatManager::Channel::Game, [](const ChatManager::Line& line) {
        if (auto* pregame = Quarvel::UI::UIManager::Instance().GetWindow<GamePreGameWindow>("GamePreGame"))
            pregame->AddMessage(line.sender, line.name, line.message);
        if (auto* lobby = Quarvel::UI::UIManager::Instance().GetWindow<GameViewWindow>("GameView"))
            lobby->AddMessage(line.sender, line.name, line.message);
    });
    auto& team = GameInviteWindow::Hooks();
    team.teamId = [] { return TeamManager::Instance().TeamId(); };
    team.clearTeam = [] { TeamManager::Instance().ClearTeam(); };
}
