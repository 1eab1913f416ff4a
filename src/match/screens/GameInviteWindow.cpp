// GameInviteWindow: the game invitation's answers.
#include "match/screens/GameInviteWindow.h"

#include "match/GameManager.h"
#include "match/screens/GameViewWindow.h"

#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/Invitation.h"

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

// Shows a game invitation and carries out the player's answer. Render stores the game's id, which
// Reject and Accept copy before anything asynchronous starts. Accept joins directly when the
// player has no team; otherwise it asks first, leaves the team, and joins after the server
// confirms. JoinGame then either makes the game current and opens its view, or forgets the game
// and explains the refusal. The team is reached through the hooks returned here, which may be
// unset.
GameInviteWindow::Links& GameInviteWindow::Hooks() {
    static Links* links = new Links();  // never torn down, like the other single instances
    return *links;
}

void GameInviteWindow::Render(std::int32_t gameId, const std::string& inviter, GameMode mode,
                              std::shared_ptr<const TriviaCategory> category) {
    game = gameId;
    // Only Category mode uses the category, and a null one shows "Unknown!" there; other modes
    // take their text from GameViewWindow.
    const std::string text = mode == GameMode::Category
                                 ? (category ? "Category - " + category->name : "Unknown!")
                                 : GameViewWindow::ModeText(mode, 0);
    if (auto* label = modeLabel.Get()) label->SetText(text);
    Invitation::Show(*this, nameLabel, inviter);
}

void GameInviteWindow::Reject() {
    const auto gameId = game;
    // The callback holds the copied id and not the window, so it does not depend on the window
    // still being open.
    Invitation::Decline(Messages::GameLeave, {{"game", gameId}}, Quarvel::API::Replies::GameLeft,
                        "GameInvite", [gameId] { ForgetGame(gameId); });
}

void GameInviteWindow::ForgetGame(std::int64_t gameId) {
    // The invitation made its game the current one; the player who is not in it has none.
    auto& match = Trivia::GameManager::Instance();
    // The comparison protects a game that became current in the meantime: forgetting game 12 while
    // 15 is current changes nothing.
    if (match.GameId() == gameId) match.ClearGame();
}

std::string GameInviteWindow::JoinRefusalText(const std::string& error) {
    if (error == "game/invalid") return "That game has already started or was closed.";
    if (error == "game/full") return "That game is full.";
    if (error == "error/ingame") return "You're in another game. Leave it first to join this one.";
    if (error == "matchmaking/already")
        return "You're waiting for a match. Leave the queue first to join this game.";
    // Also covers a refusal that arrived as an unexpected reply type instead of an error code.
    return "That game can't be joined right now.";
}

void GameInviteWindow::Accept() {
    const auto gameId = game;
    const auto& links = Hooks();
    // An unset hook counts as -1, meaning no team, and leads straight to joining.
    const std::int64_t team = links.teamId ? links.teamId() : -1;
    if (team == -1) {
        JoinGame(gameId);
        return;
    }
    auto* box = UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message");
    if (!box) return;
    // The player may answer after this window has gone, so the callbacks hold a weak reference and
    // not a plain pointer.
    const Platform::WeakRef<GameInviteWindow> self(this);
    box->ShowYesNo(
        "In Team",
        "You're currently in a team, in order to play with a friend, you need to first leave your "
        "team!\n\nWould "
        "you like to leave your team?",
        [self, team, gameId] {
            APIMessage(Messages::PartyLeave, {{"party", team}})
                .Send([self, gameId](const APIResponse& reply) {
                    // Joining waits for this confirmation; on any other reply the team is kept and
                    // no join is sent.
                    if (reply.isError || reply.type != Quarvel::API::Replies::PartyLeft) return;
                    // Runs before the window check, because the player has left the team whether
                    // or not the invitation still exists.
                    if (auto& clear = Hooks().clearTeam) clear();
                    if (auto* window = self.Get()) window->JoinGame(gameId);
                });
        },
        "Yes", nullptr, "No");
}

void GameInviteWindow::JoinGame(std::int32_t gameId) {
    // Captures only the id, so the reply can be handled after the window is destroyed.
    APIMessage(Messages::GameJoin, {{"game", gameId}}).Send([gameId](const APIResponse& reply) {
        auto& ui = UIManager::Instance();
        if (!reply.isError && reply.type == Quarvel::API::Replies::GameJoined) {
            auto& match = Trivia::GameManager::Instance();
            match.SetGame(gameId);
            match.gameScore = 0;
            if (ui.GetWindow("GameView"))
                ui.ToggleWindow("GameView", true, DisableMode::None, true, fadeTime);
        } else {
            // A reply can refuse without being an error, by having another type than GameJoined;
            // its type then serves as the reason.
            const std::string why = reply.isError ? reply.error : reply.type;
            Platform::Log::Info("Joining game {} refused: {}", gameId, why);
            ForgetGame(gameId);
            if (auto* box = ui.GetWindow<Quarvel::UI::MessageWindow>("Message"))
                box->ShowOkay("Game Invitation", JoinRefusalText(why), "Ok");
        }
        // The invitation closes after success and refusal alike.
        ui.ToggleWindow("GameInvite", false, DisableMode::None, true, fadeTime);
    });
}
