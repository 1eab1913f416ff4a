// ChatRoutes: the game channel's screens, which the chat code cannot see from its own folder.
#include "app/ChatRoutes.h"

#include "match/screens/GamePreGameWindow.h"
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
    });
}
