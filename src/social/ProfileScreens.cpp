// ProfileScreens: the profile screen, the leaderboard, the report screen and the code screen.
#include "social/ProfileScreens.h"

#include "social/AvatarUpload.h"
#include "social/FriendManager.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileManager.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"

#include <fmt/format.h>

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::MessageWindow;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;
namespace Replies = Quarvel::API::Replies;
namespace Errors = Quarvel::API::Errors;
using namespace FriendViews;

namespace {

// Drives four windows that ask for or send a player's data through ProfileManager or APIMessage
// and write the outcome into their labels. Answers come later, so the callbacks hold a WeakRef, or
// no window at all, and look up what they need when they run. The profile and leaderboard windows
// also number their requests and drop an answer whose number is no longer the latest. A profile
// reaches the screen through Show, and the record kept there is the one the friend and report
// actions work on.
MessageWindow* Box() {
    auto* box = UIManager::Instance().GetWindow<MessageWindow>("Message");
    if (!box) Log::Warning("No message box in this scene");
    return box;
}

// Widened to the signed 64-bit type in which profile ids are compared and requested here, and read
// anew on each call, so no window keeps an old id.
std::int64_t SignedInId() {
    return static_cast<std::int64_t>(Player::Instance().database.online.userId);
}

}  // namespace

// ---- Profile

ProfileWindow::Stats ProfileWindow::StatsOf(const Profile& p) {
    using G = MainMenuWindow;
    Stats s;
    s.level = G::Grouped(p.Level());
    s.games = G::Grouped(p.games);
    s.wins = G::Grouped(p.wins);
    s.totalScore = G::Grouped(p.totalScore);
    // The games test guards the division, and no wins gives the plain "0%" instead of "0.00%". One
    // win in 3 games gives 1 / 3 * 100, written as "33.33%".
    s.winPercent =
        p.wins != 0 && p.games != 0
            ? fmt::format("{:.2f}%", static_cast<double>(p.wins) / static_cast<double>(p.games) * 100.0)
            : "0%";
    // Without games there is nothing to divide by, so the average is written as "0".
    s.averageScore = p.totalScore != 0 && p.games != 0 ? G::Grouped(p.totalScore / p.games) : "0";
    return s;
}

// Friendship is tested before a pending request, so a player who passes both tests gets the text
// for removal.
std::string ProfileWindow::FriendButtonText(const Profile& profile) {
    const auto& friends = FriendManager::Instance();
    if (friends.IsFriend(profile)) return "Remove as Friend";
    if (friends.IsPending(profile)) return "Cancel Friend Request";
    return "Add as Friend";
}

void ProfileWindow::OnInitialized() {
    Wire(friendButton, [this] { FriendAction(); });
    // The record is handed over before the window opens, so the report is already about the right
    // player when it appears. With no record on screen the tap does nothing.
    Wire(reportButton, [this] {
        if (!shown) return;
        if (auto* report = UIManager::Instance().GetWindow<ReportPlayerWindow>("ReportPlayer"))
            report->Render(shown);
        Open("ReportPlayer", false);
    });
    Wire(closeButton, [] { CloseToHub("Profile"); });
    Wire(changeAvatarButton, [this] { ChangeAvatar(); });
    // The two subscriptions below are made on singletons, which can fire when this window no
    // longer exists. They therefore go through a WeakRef, not through "this".
    Platform::WeakRef<ProfileWindow> self(this);
    ProfileManager::Instance().OnAvatarChanged.Subscribe([self] {
        auto* window = self.Get();
        // A changed avatar concerns the signed-in player only, so the picture stays as it is while
        // another player's profile is on screen.
        if (window && window->shown && window->shown->id == SignedInId())
            ShowAvatar(window->avatar, window->shown);
    });
    AvatarUpload::Instance().OnBusy.Subscribe([self](bool busy) {
        if (auto* window = self.Get()) FriendViews::Show(window->uploading, busy);
    });
    // Sets the starting state: an upload already under way when the window is initialised shows at
    // once, without waiting for the next OnBusy.
    FriendViews::Show(uploading, AvatarUpload::Instance().Busy());
}

// The limit itself counts as unlocked: exp equal to UnlockExperience already gives "Change
// Avatar".
std::string ProfileWindow::ChangeAvatarText(std::int32_t exp) {
    return exp < AvatarUpload::UnlockExperience ? "Custom Avatar at Level 5" : "Change Avatar";
}

void ProfileWindow::ChangeAvatar() {
    AvatarUpload::Instance().ChangeAvatar();
}

void ProfileWindow::ShowChangeAvatar(bool own) {
    ShowButton(changeAvatarButton, own);
    const auto local = ProfileManager::Instance().LocalProfile();
    // Without a local profile the experience counts as 0, so the own avatar button is shown locked
    // until a record is there.
    const std::int32_t exp = local ? local->exp : 0;
    FriendViews::Show(avatarLock, own && exp < AvatarUpload::UnlockExperience);
    if (own) Write(changeAvatarLabel, ChangeAvatarText(exp));
}

// Each call takes the next number and the callback keeps its own. If player A is asked for as load
// 1 and player B as load 2, A's late record finds requested at 2 and is dropped, whatever order
// the answers come in.
void ProfileWindow::LoadProfile(std::int64_t id) {
    const int load = ++requested;
    Platform::WeakRef<ProfileWindow> self(this);
    ProfileManager::Instance().GetProfile(id, [self, load](std::shared_ptr<Profile> profile) {
        auto* window = self.Get();
        // A missing record leaves the screen with what it showed before.
        if (!window || !profile || load != window->requested) return;
        window->Show(profile);
    });
}

// The record must not be null, as it is read at once. The request number is not touched here, so a
// LoadProfile still under way will replace this record when it arrives.
void ProfileWindow::Show(const std::shared_ptr<Profile>& profile) {
    shown = profile;
    Write(nameLabel, profile->name);
    ShowAvatar(avatar, profile);
    // Decides which half of the screen applies: the friend and report controls for others, the
    // avatar button for oneself.
    const bool own = profile->id == SignedInId();
    FriendViews::Show(interactionLabel, !own);
    ShowButton(friendButton, !own);
    ShowButton(reportButton, !own);
    ShowChangeAvatar(own);
    if (!own) Write(friendButtonLabel, FriendButtonText(*profile));
    const auto stats = StatsOf(*profile);
    Write(levelLabel, stats.level);
    Write(gamesLabel, stats.games);
    Write(winsLabel, stats.wins);
    Write(winPercentLabel, stats.winPercent);
    Write(totalScoreLabel, stats.totalScore);
    Write(averageScoreLabel, stats.averageScore);
}

void ProfileWindow::FriendAction() {
    auto* box = Box();
    if (!box || !shown) return;
    // The id is copied now, so the question and its request stay with the player who was on screen
    // at the tap, even if another record has been loaded since.
    const std::int64_t player = shown->id;
    Platform::WeakRef<ProfileWindow> self(this);
    // Makes the reply handler for either request. Only a reply of the expected type without an
    // error reloads the profile, and that reload passes through Show, which writes the friend
    // button's text again.
    const auto reload = [self, player](const char* expected) {
        // The expected type is kept as a bare pointer until the reply arrives, so it must point to
        // a constant, not to a temporary string.
        return [self, player, expected](const APIResponse& reply) {
            if (reply.isError || reply.type != expected) {
                Log::Warning("Profile: {} was not confirmed ({})", expected,
                             reply.isError ? reply.error : reply.type);
                return;
            }
            if (auto* window = self.Get()) window->LoadProfile(player);
        };
    };
    if (FriendManager::Instance().IsFriend(*shown)) {
        box->ShowYesNo(
            "Remove Friend", "Are you sure you want to remove " + shown->name + " as a friend?",
            [player, reload] {
                // A user id (below the record ids) removes whatever record is between the two players.
                APIMessage(Messages::FriendRemove, {{"friendId", player}})
                    .Send(reload(Replies::FriendRemoved));
            },
            "Yes", nullptr, "No");
        return;
    }
    box->ShowYesNo(
        "Add Friend", "Are you sure you want to add " + shown->name + " as a friend?",
        [player, reload] {
            APIMessage(Messages::FriendAddId, {{"userId", player}}).Send(reload(Replies::FriendAdded));
        },
        "Yes", nullptr, "No");
}

// ---- Leaderboard

void LeaderboardObject::Render(std::int64_t player, std::int32_t rank, const std::string& name,
                               std::int64_t score) {
    playerId = player;
    Write(rankLabel, std::to_string(rank));
    Write(nameLabel, name);
    Write(scoreLabel, MainMenuWindow::Grouped(score));
    // The handler captures the id and not the row, so it depends on nothing that Clear destroys.
    Wire(profileButton, [player] {
        if (auto* profile = UIManager::Instance().GetWindow<ProfileWindow>("Profile"))
            profile->LoadProfile(player);
        Open("Profile", true);
    });
}

void LeaderboardWindow::OnInitialized() {
    Wire(closeButton, [] { CloseToHub("Leaderboards"); });
}

void LeaderboardWindow::Clear() {
    // The list holds only weak references, so emptying it would leave the rows on screen; their
    // nodes have to be destroyed first.
    for (auto& row : rows)
        if (auto* r = row.Get()) r->GetNode().Destroy();
    rows.clear();
}

void LeaderboardWindow::OnWindowOpened() {
    if (!Quarvel::API::API::Instance().IsConnected()) return;  // the list as last shown
    Clear();
    Show(busy, true);
    // Closing and reopening the window can leave two requests under way; the number lets only the
    // newer one fill the list.
    const int load = ++requested;
    Platform::WeakRef<LeaderboardWindow> self(this);
    APIMessage(Messages::LeaderboardLoad).Send([self, load](const APIResponse& reply) {
        auto* window = self.Get();
        if (window && load == window->requested) window->Render(reply);
    });
}

bool LeaderboardWindow::Render(const APIResponse& reply) {
    // Clears again although opening did so already, because Render is public and would otherwise
    // append to rows from an earlier reply.
    Clear();
    const auto* results = reply.isError ? nullptr : DataReader::Array(DataReader::Data(reply), "results");
    if (!results) {
        Log::Warning("The leaderboard came without results ({})", reply.error);
        return false;
    }
    Platform::Node* templ = rowTemplate.Get();
    Platform::Node* parent = rowParent.Get();
    std::int32_t rank = 0;
    for (const auto& element : *results) {
        ++rank;  // the server's order is the ranking, an unreadable entry included
        const auto id = element.is_object() ? DataReader::Int64(element, "id") : std::nullopt;
        // An entry without an id uses up its rank but gets no row: if the second of three entries
        // has none, the rows show ranks 1 and 3.
        if (!id || !templ || !parent) {
            if (!id) Log::Warning("Leaderboard entry {} without an id left out", rank);
            continue;
        }
        Platform::Node& node = templ->Instantiate(*parent);
        node.SetName(fmt::format("Rank{}", rank));
        auto* row = node.GetComponent<LeaderboardObject>();
        // Every row comes from the same template, so the next one would fail too: the node just
        // made is removed and the loop ends.
        if (!row) {
            Log::Error("The leaderboard row template has no LeaderboardObject");
            node.Destroy();
            break;
        }
        row->Render(*id, rank, DataReader::String(element, "handle", ""),
                    DataReader::Int64(element, "score", 0));
        rows.emplace_back(row);
    }
    Show(busy, false);
    return true;
}

// ---- Report

void ReportPlayerWindow::OnInitialized() {
    Wire(submitButton, [this] { Submit(); });
    Wire(closeButton, [] { Close("ReportPlayer"); });
}

void ReportPlayerWindow::Render(std::shared_ptr<Profile> profile) {
    // Shares ownership of the record, so the report keeps its player even if the profile screen
    // moves on to another. A null record empties the name and makes Submit do nothing.
    target = std::move(profile);
    Write(nameLabel, target ? target->name : "");
    Write(responseLabel, "");
    if (auto* d = details.Get()) d->SetText("");
    if (auto* r = reasons.Get()) r->SetValueWithoutNotify(0);
}

void ReportPlayerWindow::Submit() {
    if (!target) return;
    // A missing dropdown or text field does not stop the report; it goes out with reason 0 or
    // empty details.
    const int reason = reasons.Get() ? reasons->Value() : 0;
    const std::string text = details.Get() ? details->Text() : "";
    APIMessage(Messages::ReportSubmit, {{"user", target->id}, {"reason", reason}, {"details", text}})
        .Send([](const APIResponse&) {
            if (auto* box = Box())
                box->ShowOkay("Report Sent", "Your report has been received by our team!", "Ok");
            Close("ReportPlayer");
        });
}

// ---- Codes

std::string RedeemCodeWindow::ErrorText(const std::string& code) {
    if (code == Errors::CodeUsed) return "You've already used that code and cannot redeem it again";
    if (code == Errors::CodeInvalid) return "That code is not valid";
    if (code == Errors::CodeExpired) return "That code has expired";
    if (code == Errors::CodeRedemptions) return "That code has met it's redemption cap";
    // Any other code ends here, and Redeem takes the empty text as the sign to log the error
    // instead of showing a box.
    return "";
}

std::string RedeemCodeWindow::RewardText(const nlohmann::ordered_json& data) {
    struct Item {
        const char* member;
        const char* one;
        const char* many;
    };
    // The table's order is the order of the text, whatever the order in the reply, and a member
    // without an entry here is not mentioned. With skips 2 and reduces 1 the result is "+2 answer
    // boosters, +1 reduce booster".
    static constexpr Item items[] = {
        {"gems", "gem", "gems"},
        {"logic", "logic", "logic"},
        {"tickets", "ticket", "tickets"},
        {"skips", "answer booster", "answer boosters"},
        {"surveys", "survey booster", "survey boosters"},
        {"reduces", "reduce booster", "reduce boosters"},
        {"retries", "refresh booster", "refresh boosters"},
        {"plusDays", "day of Sparq+", "days of Sparq+"},
    };
    std::string text;
    for (const auto& item : items) {
        const auto amount = DataReader::Int64(data, item.member, 0);
        // Zero and negative amounts are left out, as is an absent member, which reads as the
        // default 0.
        if (amount <= 0) continue;
        if (!text.empty()) text += ", ";
        text += fmt::format("+{} {}", MainMenuWindow::Grouped(amount), amount == 1 ? item.one : item.many);
    }
    return text;
}

void RedeemCodeWindow::OnInitialized() {
    Wire(redeemButton, [this] { Redeem(); });
    Wire(closeButton, [] { Close("RedeemCode"); });
}

void RedeemCodeWindow::OnWindowOpened() {
    // Opening the window again also lifts the block of a request whose reply never came.
    redeeming = false;
    if (auto* label = responseLabel.Get()) {
        // A successful redemption leaves the label in successColor, so the colour is set back
        // together with the prompt.
        label->SetColor(promptColor);
        label->SetText(Prompt);
    }
    if (auto* input = codeInput.Get()) input->SetText("");
}

void RedeemCodeWindow::Redeem() {
    if (redeeming) return;  // one at a time: a second tap would only meet "code/used"
    redeeming = true;
    const std::string code = codeInput.Get() ? codeInput->Text() : "";
    Platform::WeakRef<RedeemCodeWindow> self(this);
    APIMessage(Messages::CodeRedeem, {{"code", code}}).Send([self](const APIResponse& reply) {
        // Cleared before the reply is judged, so another code can be tried after a refusal as well
        // as after a success.
        if (auto* window = self.Get()) window->redeeming = false;
        if (reply.isError) {
            const auto text = ErrorText(reply.error);
            if (text.empty()) {
                Log::Warning("Code redemption failed: {}", reply.error);
            } else if (auto* box = Box()) {
                box->ShowOkay("Code Redemption", text, "Ok");
            }
            return;
        }
        const auto reward = RewardText(DataReader::Data(reply));
        if (auto* window = self.Get(); window && window->responseLabel.Get()) {
            window->responseLabel->SetColor(window->successColor);
            window->responseLabel->SetText(reward.empty() ? "Code redeemed!" : "Redeemed: " + reward);
        }
        // The balances the code granted come with a fresh record.
        ProfileManager::Instance().GetProfile(
            SignedInId(),
            [](std::shared_ptr<Profile> profile) {
                // The box is kept for a fresh record that has Plus; otherwise the label's text is
                // the only confirmation.
                if (!profile || !profile->Plus()) return;
                if (auto* box = Box()) box->ShowOkay("Code Redemption", "Code successfully redeemed!", "Ok");
            },
            true, true);
    });
}
