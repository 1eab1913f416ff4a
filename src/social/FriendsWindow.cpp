// FriendsWindow: the friends screen's tabs and rows, the add-by-handle screen and the invitation link.
#include "social/FriendsWindow.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/device/ShareSheet.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"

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

// Fills the friends screen from FriendManager's two lists, turns its buttons into server messages
// and sends friend requests by handle. Refresh loads the lists, Rebuild hands each to Fill, and
// Bind renders an entry into a pooled row or a copy of the template. Both tabs run the same
// templates, told apart by a Tab that points at the window's own fields. Accepting or removing
// changes nothing locally: the confirmed reply triggers another Refresh. Profiles may arrive after
// a row was reused, so their callbacks hold weak references and compare the entry's record id.
MessageWindow* Box() {
    auto* box = UIManager::Instance().GetWindow<MessageWindow>("Message");
    if (!box) Log::Warning("No message box in this scene");
    return box;
}

// Refreshes the friends screen once the server answered with `expected`; other replies leave it.
APIMessage::Callback RefreshOn(const char* expected) {
    // Only the pointer is captured, so `expected` must outlive the reply: the callers pass the
    // Replies constants, and text built on the spot would not last.
    return [expected](const APIResponse& reply) {
        if (reply.isError || reply.type != expected) {
            Log::Warning("Friends: {} was not confirmed ({})", expected,
                         reply.isError ? reply.error : reply.type);
            return;
        }
        if (auto* window = UIManager::Instance().GetWindow<FriendsWindow>("Friends")) window->Refresh();
    };
}

// `stillShows` tells whether the row still shows this entry when the profile or the avatar arrives (a
// pooled row may show another by then).
void RenderName(const FriendEntry& entry, bool fetchProfile, const Platform::WeakRef<Platform::Label>& label,
                const Platform::WeakRef<Platform::Image>& image, std::function<bool()> stillShows,
                std::function<void(const Profile&)> onProfile) {
    Write(label, entry.username);  // the handle from the list until the profile arrives
    if (!fetchProfile) return;
    Platform::WeakRef<Platform::Label> nameRef = label;
    Platform::WeakRef<Platform::Image> imageRef = image;
    ProfileManager::Instance().GetProfile(
        entry.playerId, [nameRef, imageRef, stillShows = std::move(stillShows),
                         onProfile = std::move(onProfile)](std::shared_ptr<Profile> profile) {
            if (!profile || !nameRef.Get() || !stillShows()) return;  // the row went or moved on
            Write(nameRef, profile->name);
            profile->GetImage([imageRef, stillShows](std::shared_ptr<const Platform::Picture> picture) {
                // Checked anew: the picture comes after the profile, and the row may have gone or
                // been rebound in between.
                auto* shown = imageRef.Get();
                if (!shown || !picture || !stillShows()) return;
                shown->SetColor(Platform::Color::White());  // the layout's colour is the empty circle's
                shown->SetPicture(std::move(picture));
            });
            if (onProfile) onProfile(*profile);
        });
}

}  // namespace

// ---- Friend row

void FriendButton::Render(const FriendEntry& value, bool fetchProfile) {
    entry = value;
    // The list's values stand in until the profile brings its own, so the dialogs and the profile
    // button work at once, and still do when no profile is fetched.
    name = entry.username;
    playerId = entry.playerId;
    SetOnlineStatus(entry.online);
    Platform::WeakRef<FriendButton> self(this);
    // The id as it is now, to compare with the row's live `entry`: a row rendered for record 7 and
    // reused for record 9 fails the test when 7's profile arrives.
    const std::int64_t record = entry.id;
    const auto stillShows = [self, record] {
        const auto* row = self.Get();
        return row && row->entry.id == record;
    };
    RenderName(entry, fetchProfile, nameLabel, avatar, stillShows, [self](const Profile& profile) {
        if (auto* row = self.Get()) {
            row->playerId = profile.id;
            row->name = profile.name;
        }
    });
    // Wire replaces the earlier action, so a pooled row rendered many times still acts once per
    // click. The actions read the row's fields when clicked, not when rendered.
    Wire(inviteButton, [this] { AskInvite(); });
    Wire(removeButton, [this] { AskRemove(); });
    Wire(profileButton, [this] { OpenProfile(); });
}

void FriendButton::SetOnlineStatus(bool online) {
    ShowButton(inviteButton, online);
    Write(statusLabel, online ? "Online" : "Offline");
    if (auto* marker = statusMarker.Get()) marker->SetColor(online ? onlineColor : offlineColor);
    if (auto* label = statusLabel.Get()) label->SetColor(online ? onlineColor : offlineColor);
}

void FriendButton::AskInvite() {
    auto* box = Box();
    if (!box) return;
    Platform::WeakRef<FriendButton> self(this);
    box->ShowYesNo(
        "Invite to Team", "Are you sure you want to invite " + name + " to your team?",
        [self] {
            auto* row = self.Get();
            if (!row) return;
            const auto& hooks = FriendsWindow::Hooks();
            // -1 stands for no team, also when no hook was set, and leads to making one first.
            const std::int64_t team = hooks.teamId ? hooks.teamId() : -1;
            // Held as a value because making a team takes another round trip, in which a pooled
            // row can move on to another player.
            const std::int64_t player = row->playerId;
            if (team != -1) {
                row->InviteToParty(team, player, nullptr);
                return;
            }
            APIMessage(Messages::PartyCreate).Send([self, player](const APIResponse& reply) {
                // The id doubles as the success test: a reply without one ends here, before
                // anything is stored or sent.
                const auto id = DataReader::Int64(DataReader::Data(reply), "id");
                if (!id) {
                    Log::Warning("No team was made for the invitation ({})", reply.error);
                    return;
                }
                // Stored before the row is looked at, so the new team is kept even if the row has
                // gone; in that case no invitation is sent.
                if (auto& store = FriendsWindow::Hooks().setTeamId) store(*id);
                if (auto* row = self.Get()) row->InviteToParty(*id, player, nullptr);
            });
        },
        "Yes", nullptr, "No");
}

void FriendButton::InviteToParty(std::int64_t teamId, std::int64_t player, std::function<void()> onDone) {
    APIMessage(Messages::PartyInvite, {{"party", teamId}, {"player", player}})
        .Send([onDone = std::move(onDone)](const APIResponse&) {
            if (onDone) onDone();
            Close("Friends");
            Open("Team", false);
        });
}

void FriendButton::AskRemove() {
    auto* box = Box();
    if (!box) return;
    // Fixed before the question is shown, so Yes removes the friend named in it even if the row
    // has been rebound. This is the record's id, not the player id that invitations and profiles
    // use.
    const std::int64_t record = entry.id;
    box->ShowYesNo(
        "Remove Friend", "Are you sure you want to remove " + name + " as a friend?",
        [record] {
            APIMessage(Messages::FriendRemove, {{"friendId", record}})
                .Send(RefreshOn(Replies::FriendRemoved));
        },
        "Yes", nullptr, "No");
}

void FriendButton::OpenProfile() {
    if (auto& load = FriendsWindow::Hooks().loadProfile) {
        load(playerId);
    } else {
        Log::Warning("No profile screen in this build yet to load player {}", playerId);
    }
    Open("Profile", true);
}

// ---- Request row

void FriendRequestButton::Render(const FriendEntry& value, bool fetchProfile) {
    entry = value;
    Platform::WeakRef<FriendRequestButton> self(this);
    const std::int64_t record = entry.id;
    RenderName(
        entry, fetchProfile, nameLabel, avatar,
        [self, record] {
            const auto* row = self.Get();
            return row && row->entry.id == record;
        },
        nullptr);
    // Only a received request can be accepted; for any other type the button is hidden and gets no
    // new action.
    const bool received = entry.type == FriendEntry::Received;
    Write(kindLabel, received ? "Wants to be your friend" : "Request sent");
    ShowButton(acceptButton, received);
    if (received) {
        Wire(acceptButton, [record] {
            APIMessage(Messages::FriendAccept, {{"friendId", record}})
                .Send(RefreshOn(Replies::FriendAccepted));
        });
    }
    // One message serves both to refuse a received request and to withdraw a sent one. Unlike the
    // friend row, it asks no confirmation.
    Wire(removeButton, [record] {
        APIMessage(Messages::FriendRemove, {{"friendId", record}}).Send(RefreshOn(Replies::FriendRemoved));
    });
}

// ---- Friends screen

// What tells one tab's list from the other's: where its rows go, what they are made from, the entries
// they show and the rows in view.
template <class Row>
struct FriendsWindow::Tab {
    // References to the window's members: a Tab may be copied freely, but writing through it
    // changes the window, and it must not outlive the window.
    Platform::WeakRef<Platform::Node>& parent;
    Platform::WeakRef<Platform::Node>& templ;
    std::vector<FriendEntry>& entries;
    std::vector<Platform::WeakRef<Row>>& rows;
    bool& bound;
    const char* prefix;  // of the rows' node names, before the player's id
    // Lets the list's lasting callbacks make a fresh Tab from the window once it is known to be
    // alive, in place of holding these references.
    Tab<Row> (FriendsWindow::*self)();
};

FriendsWindow::Tab<FriendButton> FriendsWindow::FriendTab() {
    return {friendParent, friendTemplate,           friendEntries, friendRows, boundFriends,
            "Friend",     &FriendsWindow::FriendTab};
}

FriendsWindow::Tab<FriendRequestButton> FriendsWindow::RequestTab() {
    return {requestParent, requestTemplate,           requestEntries, requestRows, boundRequests,
            "Request",     &FriendsWindow::RequestTab};
}

FriendsWindow::Links& FriendsWindow::Hooks() {
    static Links* links = new Links();  // never torn down, like the other single instances
    return *links;
}

void FriendsWindow::OnInitialized() {
    Wire(friendsTab, [this] { DisplayFriends(); });
    Wire(requestsTab, [this] { DisplayRequests(); });
    Wire(addButton, [this] { AddFriend(); });
    Wire(shareButton, [this] { InviteFriends(); });
    Wire(closeButton, [] { CloseToHub("Friends"); });
    // 0 means not yet subscribed, so running this again adds no second listener.
    if (!presenceListener) {
        Platform::WeakRef<FriendsWindow> self(this);
        presenceListener =
            FriendManager::Instance().OnPresence.Subscribe([self](std::int64_t player, bool online) {
                auto* window = self.Get();
                if (!window || !window->GetNode().ActiveInHierarchy()) return;
                // The list keeps it too, so a row that scrolls in later shows it.
                for (auto& entry : window->friendEntries)
                    if (entry.playerId == player) entry.online = online;
                if (auto* row = window->GetFriendObject(player)) row->SetOnlineStatus(online);
            });
    }
    Show(copiedNotice, false);
}

void FriendsWindow::OnWindowOpened() {
    DisplayFriends();
    if (Quarvel::API::API::Instance().IsConnected()) Refresh();  // else the lists as last loaded
}

// Counts the copied notice down: from 2.5 s, a step of 1.0 leaves 1.5 and asks for a frame within
// that time, so the notice goes on time even if nothing else needs a frame.
void FriendsWindow::Update(double seconds) {
    if (noticeLeft <= 0) return;
    noticeLeft -= static_cast<float>(seconds);
    if (noticeLeft <= 0)
        Show(copiedNotice, false);
    else
        Platform::FrameTime::Instance().RequestFrameWithin(noticeLeft);
}

void FriendsWindow::DisplayFriends() {
    // The list has to be active before FollowView fits its rows to the view, so the tabs are
    // switched first.
    Show(friendList, true);
    Show(requestList, false);
    if (auto* i = friendsTabImage.Get()) i->SetColor(tabOnColor);
    if (auto* i = requestsTabImage.Get()) i->SetColor(tabOffColor);
    // A list laid out while its tab was hidden has rows for no room yet: they follow the view now.
    if (auto* list = List(FriendTab())) list->FollowView();
}

void FriendsWindow::DisplayRequests() {
    Show(friendList, false);
    Show(requestList, true);
    if (auto* i = friendsTabImage.Get()) i->SetColor(tabOffColor);
    if (auto* i = requestsTabImage.Get()) i->SetColor(tabOnColor);
    if (auto* list = List(RequestTab())) list->FollowView();
}

void FriendsWindow::Refresh() {
    Platform::WeakRef<FriendsWindow> self(this);
    FriendManager::Instance().Load([self] {
        if (auto* window = self.Get()) window->Rebuild();
    });
}

// Finds the pooled list on the tab's parent, or null when the layout has none, which sends Fill to
// its row-per-entry path. The first call that finds it also installs the callbacks, so every
// access goes through here.
template <class Row>
Platform::PooledList* FriendsWindow::List(Tab<Row> tab) {
    Platform::Node* parent = tab.parent.Get();
    auto* list = parent ? parent->GetComponent<Platform::PooledList>() : nullptr;
    if (list && !tab.bound) {
        // Raised before the callbacks go in: SyncRows calls List again, and must not install them
        // a second time.
        tab.bound = true;
        Platform::WeakRef<FriendsWindow> self(this);
        const auto which = tab.self;
        list->onRowsBound = [self, which] {
            if (auto* window = self.Get()) window->SyncRows((window->*which)());
        };
        list->SetBinder([self, which](Platform::Node& row, std::size_t index) {
            if (auto* window = self.Get()) window->Bind((window->*which)(), row, index);
        });
    }
    return list;
}

template <class Row>
void FriendsWindow::Bind(Tab<Row> tab, Platform::Node& node, std::size_t index) {
    // With 3 entries only 0 to 2 are valid; an index past the end, or any index into an empty
    // list, leaves the node as it was.
    if (index >= tab.entries.size()) return;
    const FriendEntry& entry = tab.entries[index];
    auto* row = node.GetComponent<Row>();
    if (!row) {
        Log::Error("The {} row template has no row component", tab.prefix);
        return;
    }
    node.SetName(fmt::format("{}{}", tab.prefix, entry.playerId));
    // The avatar of the player the row showed before goes; this one's follows with the profile.
    const auto* templ = tab.templ.Get();
    const auto* blank = templ ? templ->template GetComponent<Row>() : nullptr;
    if (auto* image = row->avatar.Get(); image && blank && blank->avatar.Get()) {
        image->SetPicture(nullptr);
        // RenderName paints the image white once a picture arrives, so the empty circle's colour
        // has to come back from the template.
        image->SetColor(blank->avatar->color);
    }
    row->Render(entry, fetchProfiles);
}

// Replaces `rows` with what the pooled list shows now. GetFriendObject searches these, so they
// have to be gathered again whenever the list binds rows.
template <class Row>
void FriendsWindow::SyncRows(Tab<Row> tab) {
    tab.rows.clear();
    if (auto* list = List(tab)) {
        for (const auto& [node, index] : list->ShownRows())
            if (auto* row = node->template GetComponent<Row>()) tab.rows.emplace_back(row);
    }
}

// Puts new entries into a tab. Pooled nodes stay with their list and are only rebound, while rows
// made here from the template are destroyed and made anew.
template <class Row>
void FriendsWindow::Fill(Tab<Row> tab, const std::vector<FriendEntry>& entries) {
    auto* pooled = List(tab);
    if (!pooled) {
        for (auto& row : tab.rows)
            if (auto* r = row.Get()) r->GetNode().Destroy();
    }
    tab.rows.clear();
    // Must come before SetCount: the binder reads this vector by index, and would otherwise show
    // the old entries under the new count.
    tab.entries = entries;
    if (pooled) {
        pooled->SetCount(tab.entries.size());
        SyncRows(tab);
        return;
    }
    // A layout without a pooled list: a row per entry.
    Platform::Node* templ = tab.templ.Get();
    Platform::Node* parent = tab.parent.Get();
    if (!templ || !parent) return;
    for (std::size_t i = 0; i < tab.entries.size(); ++i) {
        Platform::Node& node = templ->Instantiate(*parent);
        // Every copy comes from the same template, so the first failure settles it: one error, no
        // stray node, no further tries.
        if (!node.GetComponent<Row>()) {
            Log::Error("The {} row template has no row component", tab.prefix);
            node.Destroy();
            break;
        }
        Bind(tab, node, i);
        tab.rows.emplace_back(node.GetComponent<Row>());
    }
}

void FriendsWindow::Rebuild(bool fetch) {
    // Kept in the window because Bind reads it later too, when scrolling brings further rows into
    // view.
    fetchProfiles = fetch;
    const auto& manager = FriendManager::Instance();
    Show(friendsEmpty, manager.friends.empty());
    Show(requestsEmpty, manager.requests.empty());
    std::size_t received = 0;
    // Sent requests are not counted: two received and one sent read "Requests (2)", and with none
    // received the number is dropped. The empty notice above goes by the whole list.
    for (const auto& entry : manager.requests) received += entry.type == FriendEntry::Received ? 1 : 0;
    Write(requestCount, received ? fmt::format("Requests ({})", received) : "Requests");
    Fill(FriendTab(), manager.friends);
    Fill(RequestTab(), manager.requests);
}

// Null also when the friend exists but has scrolled out of a pooled list. It compares the list's
// player id, which is there before any profile arrives.
FriendButton* FriendsWindow::GetFriendObject(std::int64_t player) {
    for (auto& row : friendRows)
        if (auto* r = row.Get(); r && r->entry.playerId == player) return r;
    return nullptr;
}

void FriendsWindow::AddFriend() {
    Open("AddFriend", false);
}

std::string FriendsWindow::InvitationText(std::uint64_t userId) {
    return "Join me and players all over the world in the hit free-to-play social trivia game, Vorlo "
           "Trivia!\n"
           "https://" +
           Platform::Settings::Instance().GetString("shareHost") + "/trivia?ref=" + std::to_string(userId);
}

void FriendsWindow::InviteFriends() {
    const auto text = InvitationText(Player::Instance().database.online.userId);
    // The notice shows only when Share returns true. Sharing again while it is up sets the time
    // back to 2.5 s instead of adding to it.
    if (Platform::ShareSheet::Instance().Share("Share", "text/plain", text)) {
        Show(copiedNotice, true);
        noticeLeft = noticeTime;
    }
}

// ---- Add friend screen

std::string AddFriendWindow::ResponseText(const std::string& code) {
    // Takes both reply types and error codes, since Submit passes whichever the reply carries; a
    // code not listed falls through to the last line.
    if (code == Replies::FriendAdded) return "Friend Request Successfully Sent!";
    if (code == "user/unknown") return "That user doesn't exist. Please try again!";
    if (code == "failure/unknown") return "Failed to add friend. Server Error! Please report this!";
    if (code == "error/foes") return "You cannot add this user to your friends - Sorry!";
    if (code == "user/invalid") return "You don't have permission to do this";
    return "Unknown Server Response";
}

void AddFriendWindow::OnInitialized() {
    Wire(submitButton, [this] { Submit(); });
    Wire(closeButton, [] {
        Close("AddFriend");
        // A request just sent shows among the requests behind.
        auto* friends = UIManager::Instance().GetWindow<FriendsWindow>("Friends");
        if (friends && friends->GetNode().ActiveInHierarchy()) friends->Refresh();
    });
}

void AddFriendWindow::OnWindowOpened() {
    Show(busyGroup, false);
    Write(responseLabel, "");
    if (auto* input = handleInput.Get()) input->SetText("");
}

void AddFriendWindow::Submit() {
    const std::string handle = handleInput.Get() ? handleInput->Text() : "";
    Show(busyGroup, true);
    Platform::WeakRef<AddFriendWindow> self(this);
    APIMessage(Messages::FriendAddHandle, {{"handle", handle}}).Send([self](const APIResponse& reply) {
        auto* window = self.Get();
        if (!window) return;
        // Comes before the label check, so the busy sign ends even in a layout without a response
        // label.
        Show(window->busyGroup, false);
        auto* label = window->responseLabel.Get();
        if (!label) return;
        label->SetColor(reply.isError ? window->errorColor : window->successColor);
        label->SetText(ResponseText(reply.isError ? reply.error : reply.type));
    });
}
