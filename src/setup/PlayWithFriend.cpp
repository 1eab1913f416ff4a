// PlayWithFriend: the team and custom-game flows with a chosen friend.
#include "setup/PlayWithFriend.h"

#include "match/GameManager.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/FriendSelectWindow.h"

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;
namespace Replies = Quarvel::API::Replies;

namespace {

// Returns null when the window is missing; the callers then stop, and their continuation does not
// run.
Quarvel::UI::MessageWindow* MessageBox() {
    auto* box = UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message");
    if (!box) Log::Error("No message window to ask the player on");
    return box;
}

// Meant for replies already judged a failure: the error text if there is one, otherwise the type
// that came in place of the expected one.
std::string Refusal(const APIResponse& reply) {
    return reply.isError ? reply.error : reply.type;
}

// Opens `id` in place of every other window, as the flows end.
void OpenAlone(const char* id) {
    // The id is looked up first, so a window that does not exist is not toggled and the others are
    // not disabled for it.
    auto& ui = UIManager::Instance();
    if (ui.GetWindow(id)) ui.ToggleWindow(id, true, DisableMode::Others, true, PlayWithFriend::fadeTime);
}

}  // namespace

// The links are created on the first call, and every caller gets the same object, so what the team
// code fills in is seen by all the flows here.
PlayWithFriend::TeamLinks& PlayWithFriend::Team() {
    static auto* links = new TeamLinks();  // never torn down, like the other single instances
    return *links;
}

std::int64_t PlayWithFriend::TeamId() {
    const auto& links = Team();
    // An unset link gives the same -1 as having no team, which is what HasTeam compares against.
    return links.teamId ? links.teamId() : -1;
}

void PlayWithFriend::PickFriend(Chosen chosen) {
    auto& ui = UIManager::Instance();
    auto* picker = ui.GetWindow<FriendSelectWindow>("FriendSelect");
    if (!picker) {
        Log::Warning("No window FriendSelect to pick a friend from");
        return;
    }
    // The picker keeps this callback beyond the present call, so `chosen` is moved into it rather
    // than referenced.
    picker->Render([chosen = std::move(chosen)](std::shared_ptr<Profile> friendProfile) {
        // The question that may follow (leave the team first?) shows over the setup window.
        auto& manager = UIManager::Instance();
        if (manager.GetWindow("FriendSelect"))
            manager.ToggleWindow("FriendSelect", false, DisableMode::None, true, fadeTime);
        // The picker has been closed by now whatever was picked; a null profile ends the flow
        // without calling `chosen`.
        if (friendProfile && chosen) chosen(std::move(friendProfile));
    });
    // Opened only after Render has been given the callback, so a choice made in the visible picker
    // has somewhere to go.
    ui.ToggleWindow("FriendSelect", true, DisableMode::None, true, fadeTime);
}

// `then` runs at once, later from the server's reply, or not at all, so callers put everything
// that depends on having left inside it. It must not be empty, as it is called unchecked.
void PlayWithFriend::LeaveTeamFirst(std::function<void()> then) {
    if (!HasTeam()) {
        then();
        return;
    }
    auto* box = MessageBox();
    if (!box) return;
    box->ShowYesNo(
        "In Team",
        "You're currently in a team, in order to play with a friend, you need to first leave your "
        "team!\n\nWould you like to leave your team?",
        [then = std::move(then), teamId = TeamId()] {
            // The id was captured when the question was asked, so the request names the team the
            // player was asked about even if the links change before "Yes" is pressed.
            APIMessage(Messages::PartyLeave, {{"party", teamId}}).Send([then](const APIResponse& reply) {
                if (reply.isError || reply.type != Replies::PartyLeft) {
                    Log::Info("Leaving the team refused: {}", Refusal(reply));
                    return;
                }
                // The local team is cleared before the continuation, so code run by `then` that
                // asks HasTeam does not meet the team just left.
                if (auto& clear = Team().clear) clear();
                then();
            });
        },
        "Yes", nullptr, "No");
}

// Works as LeaveTeamFirst does, with GameManager holding the state in place of the team links. The
// "No" button has no handler, so declining simply ends the flow.
void PlayWithFriend::LeaveGameFirst(std::function<void()> then) {
    auto& match = Trivia::GameManager::Instance();
    if (!match.HasGame()) {
        then();
        return;
    }
    auto* box = MessageBox();
    if (!box) return;
    box->ShowYesNo(
        "In Game",
        "You're currently in a game, in order to play with a friend, you need to first leave your "
        "game!\n\nWould you like to leave your game?",
        [then = std::move(then), gameId = match.GameId()] {
            APIMessage(Messages::GameLeave, {{"game", gameId}}).Send([then](const APIResponse& reply) {
                if (reply.isError || reply.type != Replies::GameLeft) {
                    Log::Info("Leaving the game refused: {}", Refusal(reply));
                    return;
                }
                // The local game goes before the continuation runs, and only after the server has
                // confirmed; a refusal above leaves it in place.
                Trivia::GameManager::Instance().ClearGame();
                then();
            });
        },
        "Yes", nullptr, "No");
}

void PlayWithFriend::CreateTeam(std::shared_ptr<Profile> friendProfile) {
    if (!friendProfile) return;
    // Three steps follow one another, each started from the reply to the one before: leave a game,
    // create the team, invite the friend. Only the friend's id is carried along, so the profile
    // need not outlive the question and the requests.
    LeaveGameFirst([friendId = friendProfile->id] {
        APIMessage(Messages::PartyCreate).Send([friendId](const APIResponse& reply) {
            // Success is judged by a readable "id" rather than by the reply's type, since both the
            // next request and the team link need that number.
            const auto id = reply.isError ? std::nullopt : DataReader::Int64(DataReader::Data(reply), "id");
            if (!id) {
                Log::Info("No team for playing with a friend: {}", Refusal(reply));
                return;
            }
            // The team is recorded before the invitation goes out, so a refused invitation does
            // not undo it: the player keeps the new team, and "Team" is not opened.
            if (auto& lead = Team().lead) lead(*id);
            APIMessage(Messages::PartyInvite, {{"party", *id}, {"player", friendId}})
                .Send([](const APIResponse& invited) {
                    if (invited.isError || invited.type != Replies::PartyInviteSent) {
                        Log::Info("Team invitation refused: {}", Refusal(invited));
                        return;
                    }
                    OpenAlone("Team");
                });
        });
    });
}

void PlayWithFriend::CreateGame(GameMode mode, std::shared_ptr<Profile> friendProfile,
                                std::optional<std::int32_t> category) {
    if (!friendProfile) return;
    // The mirror of CreateTeam: here a team has to be left first, there a game. Mode and category
    // are captured by value because the request may be sent long after this call has returned.
    LeaveTeamFirst([mode, category, friendId = friendProfile->id] {
        nlohmann::ordered_json data{{"mode", static_cast<std::int32_t>(mode)}};
        if (category) data["category"] = *category;
        APIMessage(Messages::GameCreate, std::move(data)).Send([friendId](const APIResponse& reply) {
            // An error reply is not searched for an id; it and a reply without a readable "gameId"
            // both end the flow below, before any local state has changed.
            const auto gameId =
                reply.isError ? std::nullopt : DataReader::Int64(DataReader::Data(reply), "gameId");
            if (!gameId) {
                Log::Info("No custom game for playing with a friend: {}", Refusal(reply));
                return;
            }
            // Set as soon as the server has named the game, without waiting for the invitation's
            // answer.
            Trivia::GameManager::Instance().SetGame(*gameId);
            APIMessage(Messages::GameInvite, {{"game", *gameId}, {"player", friendId}})
                .Send([](const APIResponse& invited) {
                    if (invited.isError || invited.type != Replies::GameInviteSent) {
                        Log::Info("Game invitation refused: {}", Refusal(invited));
                        return;
                    }
                    // Reached only once the game exists and the invitation is confirmed, so the
                    // lobby does not open for a flow that stopped earlier.
                    OpenAlone("GameView");
                });
        });
    });
}
