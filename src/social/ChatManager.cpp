// ChatManager: the chat pushes, their screens and the menu's badges.
#include "social/ChatManager.h"

#include "social/ChatPace.h"
#include "social/ChatWindow.h"
#include "social/MainMenuWindow.h"

#include "net/API.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"
#include "shell/UIManager.h"

using Platform::Log;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

namespace {

// Turns pushed chat messages into lines, hands each line to the screens routed for its channel,
// then raises a menu badge if that channel's own window is not showing. The constructor sets this
// up: it routes the global channel to the chat window and registers one handler per push type. A
// handler validates and cleans the push before Receive sees it. Receive itself checks nothing, so
// a caller that skips the handlers must pass text that is already clean.
std::size_t Index(ChatManager::Channel channel) {
    return static_cast<std::size_t>(channel);
}

}  // namespace

ChatManager& ChatManager::Instance() {
    static ChatManager* manager = new ChatManager();  // never torn down, like the other single instances
    return *manager;
}

ChatManager::ChatManager() {
    // The window is looked up again for every line and no pointer is kept, so a line that arrives
    // while no such window exists is simply skipped.
    Route(Channel::Global, [](const Line& line) {
        if (auto* chat = UIManager::Instance().GetWindow<ChatWindow>("Chat"))
            chat->AddMessage(line.sender, line.name, line.message, line.bot);
    });
    const std::pair<const char*, Channel> pushes[] = {{Messages::ChatGlobal, Channel::Global},
                                                      {Messages::ChatParty, Channel::Party},
                                                      {Messages::ChatGame, Channel::Game}};
    for (const auto& [type, channel] : pushes) {
        // Init-captures: clang 14 (the fuzz build) cannot capture a structured binding.
        Quarvel::API::API::Instance().RegisterHandler(type, [this, type = type,
                                                             channel = channel](const APIResponse& push) {
            const auto& data = DataReader::Data(push);
            // Read as 64 bits so that an id too large for 32 is noticed and not cut down:
            // 4294967296 becomes 0 here, where a plain cast would also hide 4294967297 as player
            // 1.
            const auto sender = DataReader::Int64(data, "sender");
            const auto message = DataReader::String(data, "message");
            if (!message) {
                Log::Warning("A {} push without its message was dropped", type);
                return;
            }
            Line line;
            // A sender that is no user id opens no profile.
            line.sender =
                sender && *sender > 0 && *sender <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(*sender) : 0;
            // Shown as an own line would have gone out: what is not text is left out.
            line.name = ChatPace::Clean(DataReader::String(data, "name").value_or(""));
            line.message = ChatPace::Clean(*message);
            // Tested after cleaning, because a message made only of control characters is empty by
            // now; find_first_not_of gives npos for that as well as for spaces alone.
            if (line.message.find_first_not_of(' ') == std::string::npos) {
                Log::Warning("A {} push with nothing to show was dropped", type);
                return;
            }
            line.bot = channel == Channel::Global && DataReader::Bool(data, "bot").value_or(false);
            Receive(channel, line);
        });
    }
}

void ChatManager::Route(Channel channel, Add add) {
    routes[Index(channel)].push_back(std::move(add));
}

const char* ChatManager::BadgeWindow(Channel channel) {
    switch (channel) {
        case Channel::Global:
            return "Chat";
        case Channel::Party:
            return "Team";
        case Channel::Game:
            break;
    }
    return "GameView";
}

void ChatManager::Receive(Channel channel, const Line& line) {
    // An add must not call Route for the same channel, since growing the vector would invalidate
    // this loop.
    for (const auto& add : routes[Index(channel)]) add(line);
    auto& ui = UIManager::Instance();
    auto* shown = ui.GetWindow(BadgeWindow(channel));
    // The screens already have the line at this point; an active window only keeps the badge from
    // rising. For the global channel, ChatWindow::OnWindowOpened sets the count back to 0.
    if (shown && shown->Active()) return;
    auto* menu = ui.GetWindow<MainMenuWindow>("MainMenu");
    if (!menu) return;
    switch (channel) {
        case Channel::Global:
            menu->SetChatNotifications(menu->unreadChats + 1);
            break;
        case Channel::Party:
            menu->SetPartyChatNotifications(menu->unreadPartyChats + 1);
            break;
        case Channel::Game:
            menu->SetGameChatNotifications(menu->unreadGameChats + 1);
            break;
    }
}
