// GameViewWindow: the custom game's lobby, its entries and its chat.
#include "match/screens/GameViewWindow.h"

#include "match/GameManager.h"
#include "match/TriviaManager.h"

#include "locale/Localization.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/ChatObject.h"
#include "social/ChatPace.h"
#include "social/ChatWindow.h"
#include "social/FriendViews.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileManager.h"
#include "util/QVUtil.h"

#include <algorithm>

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

namespace {

using FriendViews::Show;
using FriendViews::ShowButton;
using FriendViews::Wire;

// Runs the lobby around the game held by GameManager. Render closes the window when there is no
// game and otherwise has RenderList reload it, after which ShowPlayers rebuilds the rows. The
// buttons send messages that carry the current game id, and the replies decide what is shown next.
// Those replies come later, so their callbacks find the window through a weak reference or by its
// name and do nothing to it if it is gone.
std::int64_t LocalId() {
    return static_cast<std::int64_t>(Player::Instance().database.online.userId);
}

Quarvel::UI::MessageWindow* MessageBox() {
    return UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message");
}

}  // namespace

// Turns a member into the values of the shared member row. A bot gets " (bot)" after its name and
// no profile fetch, even when fetchProfile is set. Removal is offered only if the local player is
// host and the row is someone else's.
void PlayerButton::Render(const GameMember& member, bool fetchProfile) {
    const auto& match = Trivia::GameManager::Instance();
    const auto game = match.GameId();
    const auto id = member.userId;
    Show({id, member.bot ? member.name + " (bot)" : member.name, member.role == Role::Host, !member.joined,
          match.role == Role::Host && id != LocalId(), fetchProfile && !member.bot},
         [game, id] {
             SendKick(Messages::GameKick, {{"game", game}, {"player", id}}, id, "game", [] {
                 // The lobby is looked up when the kick is done, so the callback keeps neither
                 // this row nor the window, and a lobby that is closed by then is not rendered.
                 auto* lobby = UIManager::Instance().GetWindow<GameViewWindow>("GameView");
                 if (lobby && lobby->Active()) lobby->Render();
             });
         });
}

// Hands out a reference to one shared set, so a link assigned here applies to every lobby window.
// Both links start empty and must be tested before they are called.
GameViewWindow::Links& GameViewWindow::Hooks() {
    static Links* links = new Links();  // never torn down, like the other single instances
    return *links;
}

std::string GameViewWindow::ModeText(GameMode mode, std::int32_t categoryId) {
    switch (mode) {
        case GameMode::Category: {
            const auto category = TriviaManager::Instance().GetCategory(categoryId);
            return category ? "Category - " + category->name : "Unknown!";
        }
        case GameMode::TimeTrial:
            return "Time Trial";
        case GameMode::Versus:
            return "Versus";
        default:
            break;
    }
    return "Unknown!";
}

void GameViewWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    const Platform::WeakRef<GameViewWindow> self(this);
    // Wraps a method so that a press does nothing once the window is gone. The back button below
    // needs no window and has its own callback.
    const auto call = [self](void (GameViewWindow::*action)()) {
        return [self, action] {
            if (auto* window = self.Get()) (window->*action)();
        };
    };
    Wire(playButton, call(&GameViewWindow::StartGame));
    Wire(inviteButton, call(&GameViewWindow::InviteFriend));
    Wire(leaveButton, call(&GameViewWindow::LeaveGame));
    Wire(sendButton, call(&GameViewWindow::SendChat));
    Wire(backButton,
         [] { UIManager::Instance().ToggleWindow("MainMenu", true, DisableMode::Others, true, fadeTime); });
    if (auto* input = chatInput.Get()) {
        input->characterLimit = 200;
        // The submitted string is ignored: SendChat reads the field itself, so the enter key and
        // the send button take the same path.
        input->onSubmit.Add([self](const std::string&) {
            if (auto* window = self.Get()) window->SendChat();
        });
    }
}

void GameViewWindow::OnWindowOpened() {
    // With the lobby open its chat is in view, so the main menu's count of game messages goes back
    // to zero.
    if (auto* menu = UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
        menu->SetGameChatNotifications(0);
    Render();
}

void GameViewWindow::Render() {
    // The window can be asked to render after the game has ended; it then closes itself instead of
    // showing the rows of a game that is over.
    if (!Trivia::GameManager::Instance().HasGame()) {
        UIManager::Instance().ToggleWindow(this, false, DisableMode::None, true, fadeTime);
        return;
    }
    if (reloadOnRender) RenderList();
}

std::size_t GameViewWindow::PlayerRows() const {
    return MemberRow::Rows(playerParent.Get(), playerTemplate.Get());
}

void GameViewWindow::RenderList() {
    // The old rows go before the load starts, so the list stays empty until the reply arrives.
    MemberRow::Clear(playerParent.Get(), playerTemplate.Get());
    // Numbers the loads so that only the latest may fill the list. Two quick calls get 1 and 2;
    // when load 1 answers, generation is already 2 and its result is dropped.
    const int load = ++generation;
    const Platform::WeakRef<GameViewWindow> self(this);
    Trivia::GameManager::Instance().Load([self, load] {
        auto* window = self.Get();
        if (window && load == window->generation) window->ShowPlayers();
    });
}

void GameViewWindow::ShowPlayers(bool fetchProfiles) {
    const auto& match = Trivia::GameManager::Instance();
    auto members = match.Players();
    // Sorts a local copy, leaving the controller's order alone. The numeric order of Role decides
    // who comes first, so reordering that enum reorders the list; members of equal role keep their
    // places.
    std::stable_sort(members.begin(), members.end(), [](const GameMember& a, const GameMember& b) {
        return static_cast<int>(a.role) < static_cast<int>(b.role);
    });
    if (auto* label = gameType.Get()) label->SetText(ModeText(match.gameMode, match.categoryId));
    // The mode is already written by now, but without the parent or the template the rows, the
    // play button and the prompt are left as they were.
    if (!playerParent.Get() || !playerTemplate.Get()) return;
    MemberRow::Rebuild<PlayerButton>(playerParent.Get(), playerTemplate.Get(), members, fetchProfiles);
    const bool host = match.role == Role::Host;
    // The play button and the waiting prompt exclude each other: the host gets the first, everyone
    // else the second.
    ShowButton(playButton, host);
    Show(waitPrompt, !host);
}

// Empties the chat but spares the template, which sits among the lines and is what AddMessage
// copies.
void GameViewWindow::Clear() {
    Platform::Node* parent = chatParent.Get();
    if (!parent) return;
    for (const auto& child : parent->Children())
        if (child.get() != chatTemplate.Get()) child->Destroy();
}

void GameViewWindow::AddMessage(std::int64_t senderId, const std::string& senderName,
                                const std::string& message) {
    Platform::Node* parent = chatParent.Get();
    Platform::Node* templ = chatTemplate.Get();
    if (!parent || !templ) return;
    Platform::Node& row = templ->Instantiate(*parent);
    // The chat line takes a 32-bit id. Values from 1 to 4294967295 pass and all others become 0; a
    // plain cast would turn 4294967297 into 1, the id of another user.
    const auto sender = senderId > 0 && senderId <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(senderId) : 0u;
    if (auto* line = row.GetComponent<ChatObject>()) line->Render(sender, senderName, message, false);
}

void GameViewWindow::SendChat() {
    // Takes away the error of an earlier attempt before this one is checked.
    if (auto* label = chatError.Get()) label->SetText("");
    auto* field = chatInput.Get();
    if (!field) return;
    // What the server would refuse is left out; a line of spaces is as good as empty.
    const std::string text = ChatPace::Clean(field->Text());
    if (text.find_first_not_of(' ') == std::string::npos) return;
    if (Quarvel::QVUtil::HasBadWords(text)) {
        if (auto* label = chatError.Get())
            label->SetText(Quarvel::Language::Localization::Instance().GetText("badwords"));
        // Returns before the field is emptied, so the player can edit the refused text.
        return;
    }
    // The player's own line appears at once, without waiting for the server; the reply is not
    // used.
    AddMessage(LocalId(), LocalChatName(), text);
    field->SetText("");
    APIMessage(Messages::ChatGame, {{"game", Trivia::GameManager::Instance().GameId()}, {"message", text}})
        .Send([](const APIResponse&) {});
}

void GameViewWindow::StartGame() {
    APIMessage(Messages::GameStart, {{"game", Trivia::GameManager::Instance().GameId()}})
        .Send([](const APIResponse& reply) {
            // Only a refusal is handled here; nothing in this callback opens the match after a
            // successful start.
            if (!reply.isError) return;
            if (reply.error == "game/players/insufficient") {
                if (auto* box = MessageBox())
                    box->ShowOkay("Insufficient Players",
                                  "You need at least two players to start a custom game!", "Ok");
            } else if (reply.error == "insufficient/tickets") {
                // The player short of tickets need not be the local one, so the reply names them
                // and their profile is loaded for the text. Without an id there is nobody to name
                // and no box is shown.
                const auto player = DataReader::Int64(DataReader::Data(reply), "player");
                if (!player) return;
                ProfileManager::Instance().GetProfile(
                    *player,
                    [](std::shared_ptr<Profile> profile) {
                        // The message box is looked up only when a profile came back, since the
                        // text needs its name.
                        if (auto* box = profile ? MessageBox() : nullptr)
                            box->ShowOkay("Insufficient Tickets",
                                          profile->name + " does not have enough tickets to play this game!",
                                          "Ok");
                    },
                    false, true);
            }
        });
}

// Chains the picker, the invitation and the reload: the chosen friend is invited, then the list is
// loaded again and the picker closed.
void GameViewWindow::InviteFriend() {
    auto& links = Hooks();
    if (!links.pickFriend) {
        Log::Warning("No friend picker in this build yet to invite a friend");
        return;
    }
    const Platform::WeakRef<GameViewWindow> self(this);
    links.pickFriend([self](std::int64_t friendId) {
        const auto& match = Trivia::GameManager::Instance();
        // The game may have ended while the picker was open, so it is checked, and its id read,
        // only after the choice.
        if (!match.HasGame()) return;
        InviteToGame(match.GameId(), friendId, [self] {
            if (auto* window = self.Get()) window->RenderList();
            // Outside the window check, so the picker closes even if the lobby has gone.
            if (auto& close = Hooks().closePicker) close();
        });
    });
}

// Needs no lobby window, so it can be used from elsewhere with any game id. onDone is optional and
// runs on every reply, a refusal included.
void GameViewWindow::InviteToGame(std::int64_t gameId, std::int64_t playerId, std::function<void()> onDone) {
    APIMessage(Messages::GameInvite, {{"game", gameId}, {"player", playerId}})
        .Send([onDone = std::move(onDone)](const APIResponse&) {
            if (onDone) onDone();
        });
}

// Nothing is sent until the player confirms, and without a message box the request is dropped. The
// game is cleared only after the server has accepted.
void GameViewWindow::LeaveGame() {
    auto* box = MessageBox();
    if (!box) return;
    const Platform::WeakRef<GameViewWindow> self(this);
    box->ShowYesNo(
        "Leave Game?", "Are you sure you want to leave this game?",
        [self] {
            APIMessage(Messages::GameLeave, {{"game", Trivia::GameManager::Instance().GameId()}})
                .Send([self](const APIResponse& reply) {
                    if (reply.isError) return;
                    Trivia::GameManager::Instance().ClearGame();
                    // The lobby took the place of the other windows: back to the main menu, as
                    // from its back button, rather than to an empty screen.
                    auto& ui = UIManager::Instance();
                    // Without a main menu to return to, the lobby just closes itself.
                    if (ui.GetWindow("MainMenu")) {
                        ui.ToggleWindow("MainMenu", true, DisableMode::Others, true, fadeTime);
                    } else if (auto* window = self.Get()) {
                        ui.ToggleWindow(window, false, DisableMode::None, true, fadeTime);
                    }
                });
        },
        "Leave", nullptr, "Stay");
}
