// FriendsWindow: the friends screen ("Friends") with its two tabs, friends and requests, rebuilt from a
// fresh list each time it opens and after every change the server confirms; AddFriendWindow
// ("AddFriend") sends a request by handle. Rows fill in as their profiles arrive, in any order. Each
// tab draws its list through a few pooled rows (a PooledList on `friendParent` or `requestParent`;
// without one, a row per entry), each bound afresh to the entry it shows as the list scrolls.
// Main thread only.
#pragma once

#include "social/FriendManager.h"
#include "social/FriendViews.h"
#include "social/Profile.h"

#include "shell/Window.h"

#include "net/APIResponse.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/PooledList.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FriendsWindow;

// A friend row: name, avatar, online status, and invite, remove and profile buttons.
class FriendButton : public Platform::Component<FriendButton> {
  public:
    // `fetchProfile` false keeps the list's handle and no avatar (pictures of the screen).
    void Render(const FriendEntry& entry, bool fetchProfile = true);
    void SetOnlineStatus(bool online);
    // Sends the invitation; on any reply calls onDone, closes "Friends" and opens "Team".
    void InviteToParty(std::int64_t teamId, std::int64_t playerId, std::function<void()> onDone);

    FriendEntry entry;
    std::int64_t playerId = 0;  // set once the profile arrived
    std::string name;

    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Label> statusLabel;
    Platform::WeakRef<Platform::Image> statusMarker;
    Platform::WeakRef<Platform::Button> inviteButton;
    Platform::WeakRef<Platform::Button> removeButton;
    Platform::WeakRef<Platform::Button> profileButton;
    Platform::Color onlineColor = FriendViews::Rgb(0x2FBF71);
    Platform::Color offlineColor = FriendViews::Rgb(0xB9B6E8);

  private:
    void AskInvite();
    void AskRemove();
    void OpenProfile();
};

// A request row: name and avatar; accept (received requests only) and remove.
class FriendRequestButton : public Platform::Component<FriendRequestButton> {
  public:
    void Render(const FriendEntry& entry, bool fetchProfile = true);

    FriendEntry entry;
    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Label> kindLabel;  // "Wants to be your friend" / "Request sent"
    Platform::WeakRef<Platform::Button> acceptButton;
    Platform::WeakRef<Platform::Button> removeButton;
};

class FriendsWindow : public Platform::Component<FriendsWindow, Quarvel::UI::Window> {
  public:
    static constexpr float fadeTime = 0.5f;

    // What the screen asks of screens built apart from it; a missing one is logged when it would be used.
    struct Links {
        // The profile screen's LoadProfile.
        std::function<void(std::int64_t playerId)> loadProfile;
        // The player's current team, -1 for none, and storing a new one.
        std::function<std::int64_t()> teamId;
        std::function<void(std::int64_t)> setTeamId;
    };
    static Links& Hooks();

    void Refresh();
    // The rows from the lists as last loaded, without asking for the list; `fetchProfiles` false also
    // leaves the rows with the list's handles.
    void Rebuild(bool fetchProfiles = true);
    void AddFriend();
    FriendButton* GetFriendObject(std::int64_t playerId);
    void DisplayFriends();
    void DisplayRequests();
    void InviteFriends();
    // "https://" + the share host + "/trivia?ref=" + the user id.
    static std::string InvitationText(std::uint64_t userId);

    void OnInitialized() override;
    void OnWindowOpened() override;
    void Update(double seconds) override;

    Platform::WeakRef<Platform::Node> friendList;      // the friends tab
    Platform::WeakRef<Platform::Node> requestList;     // the requests tab
    Platform::WeakRef<Platform::Node> friendParent;    // where friend rows go
    Platform::WeakRef<Platform::Node> requestParent;   // where request rows go
    Platform::WeakRef<Platform::Node> friendTemplate;  // inactive FriendButton row
    Platform::WeakRef<Platform::Node> requestTemplate;
    Platform::WeakRef<Platform::Node> friendsEmpty;
    Platform::WeakRef<Platform::Node> requestsEmpty;
    Platform::WeakRef<Platform::Button> friendsTab;
    Platform::WeakRef<Platform::Button> requestsTab;
    Platform::WeakRef<Platform::Image> friendsTabImage;
    Platform::WeakRef<Platform::Image> requestsTabImage;
    Platform::WeakRef<Platform::Label> requestCount;
    Platform::WeakRef<Platform::Button> addButton;
    Platform::WeakRef<Platform::Button> shareButton;
    Platform::WeakRef<Platform::Button> closeButton;
    Platform::WeakRef<Platform::Node> copiedNotice;  // shown a moment after the link went to the clipboard
    Platform::Color tabOnColor = FriendViews::Rgb(0xFFB23F);
    Platform::Color tabOffColor = FriendViews::Rgb(0x3A3880);
    float noticeTime = 2.5f;

    // The rows shown, top first (with a pooled list, only those in view).
    std::vector<Platform::WeakRef<FriendButton>> friendRows;
    std::vector<Platform::WeakRef<FriendRequestButton>> requestRows;
    // The friends as last loaded, with presence since.
    const std::vector<FriendEntry>& Friends() const { return friendEntries; }
    const std::vector<FriendEntry>& Requests() const { return requestEntries; }

  private:
    template <class Row>
    struct Tab;
    Tab<FriendButton> FriendTab();
    Tab<FriendRequestButton> RequestTab();
    template <class Row>
    void Fill(Tab<Row> tab, const std::vector<FriendEntry>& entries);
    template <class Row>
    Platform::PooledList* List(Tab<Row> tab);
    template <class Row>
    void Bind(Tab<Row> tab, Platform::Node& row, std::size_t index);
    template <class Row>
    void SyncRows(Tab<Row> tab);

    float noticeLeft = 0;
    int presenceListener = 0;
    std::vector<FriendEntry> friendEntries;
    std::vector<FriendEntry> requestEntries;
    bool fetchProfiles = true;
    bool boundFriends = false;
    bool boundRequests = false;
};

class AddFriendWindow : public Platform::Component<AddFriendWindow, Quarvel::UI::Window> {
  public:
    // The response text for a reply type or error code.
    static std::string ResponseText(const std::string& code);

    void Submit();
    void OnInitialized() override;
    void OnWindowOpened() override;

    Platform::WeakRef<Platform::TextInput> handleInput;
    Platform::WeakRef<Platform::Label> responseLabel;
    Platform::WeakRef<Platform::Node> busyGroup;
    Platform::WeakRef<Platform::Button> submitButton;
    Platform::WeakRef<Platform::Button> closeButton;
    Platform::Color errorColor = FriendViews::Rgb(0xE5484D);
    Platform::Color successColor = FriendViews::Rgb(0x2FBF71);
};
