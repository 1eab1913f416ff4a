// FriendComponents: the binding tables of the friend and profile screens, and their links.
#include "social/FriendComponents.h"

#include "social/FriendSelectWindow.h"
#include "social/FriendsWindow.h"
#include "social/MainMenuWindow.h"
#include "social/ProfileScreens.h"

#include "platform/ui/ComponentRegistry.h"
#include "shell/UIManager.h"

#include <algorithm>

namespace {

// The window is looked up at each call, so this can be handed out before any layout is loaded.
// Without a "Profile" window the call does nothing.
void LoadProfile(std::int64_t playerId) {
    if (auto* profile = Quarvel::UI::UIManager::Instance().GetWindow<ProfileWindow>("Profile"))
        profile->LoadProfile(playerId);
}

// The main menu's friend badge follows presence: one up for a friend coming online, one down going off,
// never below 0 (a friend online before the count began may go off, and pushes may repeat).
void FollowPresence() {
    // Registering twice would otherwise subscribe twice, and one friend coming online would then
    // raise the badge by two.
    static bool following = false;
    if (following) return;
    following = true;
    // The first use of Instance also creates the manager, which is what makes it take the presence
    // pushes. From a count of 3, online gives 4 and offline gives 2; at 0, offline stays at 0. The
    // menu is looked up for each push, and a push that finds none leaves no trace.
    FriendManager::Instance().OnPresence.Subscribe([](std::int64_t, bool online) {
        if (auto* menu = Quarvel::UI::UIManager::Instance().GetWindow<MainMenuWindow>("MainMenu"))
            menu->SetFriendCount(online ? menu->friendCount + 1 : std::max(0, menu->friendCount - 1));
    });
}

}  // namespace

// Each entry ties a component's name, and the names of its fields, to C++ members. The compiler
// checks the member pointers but not the strings, so renaming a member is caught while a string
// that no longer matches the layout is not. Need::Required marks what a screen cannot do without;
// code that uses an unmarked reference has to cope with it being empty.
void RegisterFriendComponents() {
    using Platform::Need;
    using Quarvel::UI::Window;
    // Held by reference, so the entries land in the one shared registry.
    auto& r = Platform::ComponentRegistry::Instance();
    // A picker row. The avatar may be absent because FriendViews::ShowAvatar returns early on an
    // empty reference, while a row without its name or button could not be read or chosen.
    r.Register<FriendSelectButton>("FriendSelectButton")
        .Field("nameLabel", &FriendSelectButton::nameLabel, Need::Required)
        .Field("avatar", &FriendSelectButton::avatar)
        .Field("button", &FriendSelectButton::button, Need::Required);
    // Window components bind "id" through the Window base, where the member lives; row components
    // have no such entry. The id is the name UIManager finds the window by, such as
    // "FriendSelect". The close button is not required, and OnInitialized skips it when it is
    // absent.
    r.Register<FriendSelectWindow>("FriendSelectWindow")
        .Field("id", &Window::id)
        .Field("rowTemplate", &FriendSelectWindow::rowTemplate, Need::Required)
        .Field("rowParent", &FriendSelectWindow::rowParent, Need::Required)
        .Field("emptyNotice", &FriendSelectWindow::emptyNotice, Need::Required)
        .Field("closeButton", &FriendSelectWindow::closeButton);
    using F = FriendButton;
    // The short aliases only keep the member pointers readable. Removing a friend is a required
    // control, whereas inviting and opening the profile are left to the layout.
    r.Register<F>("FriendButton")
        .Field("nameLabel", &F::nameLabel, Need::Required)
        .Field("avatar", &F::avatar)
        .Field("statusLabel", &F::statusLabel, Need::Required)
        .Field("statusMarker", &F::statusMarker)
        .Field("inviteButton", &F::inviteButton)
        .Field("removeButton", &F::removeButton, Need::Required)
        .Field("profileButton", &F::profileButton)
        .Field("onlineColor", &F::onlineColor)
        .Field("offlineColor", &F::offlineColor);
    using Q = FriendRequestButton;
    // Both ways of settling a request, accept and remove, are required; the avatar and the kind
    // label are not.
    r.Register<Q>("FriendRequestButton")
        .Field("nameLabel", &Q::nameLabel, Need::Required)
        .Field("avatar", &Q::avatar)
        .Field("kindLabel", &Q::kindLabel)
        .Field("acceptButton", &Q::acceptButton, Need::Required)
        .Field("removeButton", &Q::removeButton, Need::Required);
    using W = FriendsWindow;
    // Friends and requests each have a list, a parent, a template, an empty notice and a tab, all
    // required, so neither half can be laid out without the other. Keep each string with the
    // member of the same name: a swap inside a pair would give one half the other's part. The tab
    // images, colours, request count and copied notice may be left out.
    r.Register<W>("FriendsWindow")
        .Field("id", &Window::id)
        .Field("friendList", &W::friendList, Need::Required)
        .Field("requestList", &W::requestList, Need::Required)
        .Field("friendParent", &W::friendParent, Need::Required)
        .Field("requestParent", &W::requestParent, Need::Required)
        .Field("friendTemplate", &W::friendTemplate, Need::Required)
        .Field("requestTemplate", &W::requestTemplate, Need::Required)
        .Field("friendsEmpty", &W::friendsEmpty, Need::Required)
        .Field("requestsEmpty", &W::requestsEmpty, Need::Required)
        .Field("friendsTab", &W::friendsTab, Need::Required)
        .Field("requestsTab", &W::requestsTab, Need::Required)
        .Field("friendsTabImage", &W::friendsTabImage)
        .Field("requestsTabImage", &W::requestsTabImage)
        .Field("requestCount", &W::requestCount)
        .Field("addButton", &W::addButton, Need::Required)
        .Field("shareButton", &W::shareButton)
        .Field("closeButton", &W::closeButton, Need::Required)
        .Field("copiedNotice", &W::copiedNotice)
        .Field("tabOnColor", &W::tabOnColor)
        .Field("tabOffColor", &W::tabOffColor)
        .Field("noticeTime", &W::noticeTime);
    using A = AddFriendWindow;
    // The response label is required, as is the input; the busy group and the two colours are
    // optional.
    r.Register<A>("AddFriendWindow")
        .Field("id", &Window::id)
        .Field("handleInput", &A::handleInput, Need::Required)
        .Field("responseLabel", &A::responseLabel, Need::Required)
        .Field("busyGroup", &A::busyGroup)
        .Field("submitButton", &A::submitButton, Need::Required)
        .Field("closeButton", &A::closeButton, Need::Required)
        .Field("errorColor", &A::errorColor)
        .Field("successColor", &A::successColor);
    using P = ProfileWindow;
    // The name, the figures and the friend, report and close buttons are required. The avatar and
    // the controls for changing it are optional, so a layout may show a profile without offering a
    // new picture.
    r.Register<P>("ProfileWindow")
        .Field("id", &Window::id)
        .Field("nameLabel", &P::nameLabel, Need::Required)
        .Field("avatar", &P::avatar)
        .Field("levelLabel", &P::levelLabel, Need::Required)
        .Field("gamesLabel", &P::gamesLabel, Need::Required)
        .Field("winsLabel", &P::winsLabel, Need::Required)
        .Field("winPercentLabel", &P::winPercentLabel, Need::Required)
        .Field("totalScoreLabel", &P::totalScoreLabel, Need::Required)
        .Field("averageScoreLabel", &P::averageScoreLabel, Need::Required)
        .Field("interactionLabel", &P::interactionLabel)
        .Field("friendButton", &P::friendButton, Need::Required)
        .Field("friendButtonLabel", &P::friendButtonLabel, Need::Required)
        .Field("reportButton", &P::reportButton, Need::Required)
        .Field("closeButton", &P::closeButton, Need::Required)
        .Field("changeAvatarButton", &P::changeAvatarButton)
        .Field("changeAvatarLabel", &P::changeAvatarLabel)
        .Field("avatarLock", &P::avatarLock)
        .Field("uploading", &P::uploading);
    using L = LeaderboardObject;
    // One leaderboard row. Rank, name and score are required together; the button to the player's
    // profile is optional.
    r.Register<L>("LeaderboardObject")
        .Field("rankLabel", &L::rankLabel, Need::Required)
        .Field("nameLabel", &L::nameLabel, Need::Required)
        .Field("scoreLabel", &L::scoreLabel, Need::Required)
        .Field("profileButton", &L::profileButton);
    using B = LeaderboardWindow;
    // The row template and its parent are separate fields, and both are required; only the busy
    // display may be missing.
    r.Register<B>("LeaderboardWindow")
        .Field("id", &Window::id)
        .Field("rowTemplate", &B::rowTemplate, Need::Required)
        .Field("rowParent", &B::rowParent, Need::Required)
        .Field("busy", &B::busy)
        .Field("closeButton", &B::closeButton, Need::Required);
    using R = ReportPlayerWindow;
    // The response label is optional here, unlike in AddFriendWindow and RedeemCodeWindow, so code
    // writing to it must allow for an empty reference.
    r.Register<R>("ReportPlayerWindow")
        .Field("id", &Window::id)
        .Field("nameLabel", &R::nameLabel, Need::Required)
        .Field("reasons", &R::reasons, Need::Required)
        .Field("details", &R::details, Need::Required)
        .Field("responseLabel", &R::responseLabel)
        .Field("submitButton", &R::submitButton, Need::Required)
        .Field("closeButton", &R::closeButton, Need::Required);
    using C = RedeemCodeWindow;
    // The code input, the response label and both buttons are required; only the two colours may
    // be left out.
    r.Register<C>("RedeemCodeWindow")
        .Field("id", &Window::id)
        .Field("codeInput", &C::codeInput, Need::Required)
        .Field("responseLabel", &C::responseLabel, Need::Required)
        .Field("redeemButton", &C::redeemButton, Need::Required)
        .Field("closeButton", &C::closeButton, Need::Required)
        .Field("successColor", &C::successColor)
        .Field("promptColor", &C::promptColor);

    // The menu and the friends screen get the same function through their hooks, so both lead to
    // the profile window in one way and a change to LoadProfile reaches both.
    MainMenuWindow::Hooks().loadProfile = LoadProfile;
    FriendsWindow::Hooks().loadProfile = LoadProfile;
    // This may run before the main menu exists, because the subscription looks the window up only
    // when a push arrives.
    FollowPresence();
}
