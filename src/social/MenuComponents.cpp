// MenuComponents: the binding tables of the main menu and the options screen.
#include "social/MenuComponents.h"

#include "social/MainMenuWindow.h"
#include "social/OptionsWindow.h"

#include "platform/ui/ComponentRegistry.h"

// Ties the names a layout uses to C++ members for two screens, the main menu and the options. Each
// Register call starts a chain for one component type, and each link pairs a string with a pointer
// to member, so the compiler checks the member but not the string. No window is read or changed
// here: the function only fills the shared registry, and what it adds there outlasts the call.
void RegisterMenuComponents() {
    using Platform::Need;
    using Quarvel::UI::Direction;
    using Quarvel::UI::SlideWindow;
    using Quarvel::UI::Window;
    using M = MainMenuWindow;
    using O = OptionsWindow;
    // Taken by reference, so both chains add to the registry that Instance() hands out and not to
    // a local copy.
    auto& r = Platform::ComponentRegistry::Instance();
    // The quoted names are the contract with the layouts: renaming a C++ member changes only the
    // pointer beside it, while changing a string means changing the layouts that use it too. The
    // id is bound through the base Window, the rest through M. A new field goes in as one more
    // link before the closing semicolon.
    r.Register<M>("MainMenuWindow")
        .Field("id", &Window::id)
        .Field("maxTickets", &M::maxTickets)
        .Field("featuredWindows", &M::featuredWindows)
        .Field("userName", &M::userName, Need::Required)
        .Field("avatar", &M::avatar, Need::Required)
        .Field("gems", &M::gems, Need::Required)
        .Field("logic", &M::logic, Need::Required)
        .Field("tickets", &M::tickets, Need::Required)
        .Field("surveys", &M::surveys)
        .Field("skips", &M::skips)
        .Field("reduces", &M::reduces)
        .Field("retries", &M::retries)
        .Field("level", &M::level, Need::Required)
        .Field("levelBar", &M::levelBar, Need::Required)
        .Field("ticketClock", &M::ticketClock, Need::Required)
        .Field("ticketBar", &M::ticketBar, Need::Required)
        .Field("plusBadge", &M::plusBadge, Need::Required)
        .Field("plusText", &M::plusText)
        .Field("chatBadge", &M::chatBadge)
        .Field("chatBadgeCount", &M::chatBadgeCount)
        .Field("partyChatBadge", &M::partyChatBadge)
        .Field("partyChatBadgeCount", &M::partyChatBadgeCount)
        .Field("gameChatBadge", &M::gameChatBadge)
        .Field("gameChatBadgeCount", &M::gameChatBadgeCount)
        .Field("friendBadge", &M::friendBadge)
        .Field("friendBadgeCount", &M::friendBadgeCount)
        .Field("dailyButton", &M::dailyButton, Need::Required)
        .Field("dailyTopic", &M::dailyTopic, Need::Required)
        .Field("dailyPicture", &M::dailyPicture)
        .Field("dailyExpiry", &M::dailyExpiry)
        .Field("dailyAnswered", &M::dailyAnswered, Need::Required)
        .Field("featured", &M::featured)
        .Field("registerButton", &M::registerButton)
        .Field("returnButton", &M::returnButton)
        .Field("battleButton", &M::battleButton)
        .Field("versusButton", &M::versusButton)
        .Field("timeTrialButton", &M::timeTrialButton)
        .Field("categoriesButton", &M::categoriesButton)
        .Field("eventsButton", &M::eventsButton)
        .Field("leaderboardsButton", &M::leaderboardsButton)
        .Field("friendsButton", &M::friendsButton)
        .Field("storeButton", &M::storeButton)
        .Field("profileButton", &M::profileButton)
        .Field("chatButton", &M::chatButton)
        .Field("settingsButton", &M::settingsButton)
        .Field("teamButton", &M::teamButton)
        .Field("gemsButton", &M::gemsButton)
        .Field("logicButton", &M::logicButton)
        .Field("ticketsButton", &M::ticketsButton)
        .Field("ticketAdButton", &M::ticketAdButton)
        .Field("gemAdButton", &M::gemAdButton)
        .Field("feedbackButton", &M::feedbackButton);
    // This chain also binds members of SlideWindow: the two directions, the target and the easing.
    // Enum takes a table of words, so "left" in a layout stands for Direction::Left; both
    // directions list the same four words, and a new one has to go into both tables. The avatar,
    // the name, the badge, the motion switch and the link buttons carry no Need::Required, which
    // suits OptionsWindow, as it tests each of these references before use.
    r.Register<O>("OptionsWindow")
        .Field("id", &Window::id)
        .Enum("originatingDirection", &SlideWindow::originatingDirection,
              {{"top", Direction::Top},
               {"bottom", Direction::Bottom},
               {"left", Direction::Left},
               {"right", Direction::Right}})
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection,
              {{"top", Direction::Top},
               {"bottom", Direction::Bottom},
               {"left", Direction::Left},
               {"right", Direction::Right}})
        .Field("animTarget", &SlideWindow::animTarget)
        .Field("easeType", &SlideWindow::easeType)
        .Field("musicSlider", &O::musicSlider, Need::Required)
        .Field("soundSlider", &O::soundSlider, Need::Required)
        .Field("versionLabel", &O::versionLabel, Need::Required)
        .Field("buildLabel", &O::buildLabel, Need::Required)
        .Field("runtimeLabel", &O::runtimeLabel, Need::Required)
        .Field("avatar", &O::avatar)
        .Field("userName", &O::userName)
        .Field("plusBadge", &O::plusBadge)
        .Field("logoutButton", &O::logoutButton, Need::Required)
        .Field("redeemButton", &O::redeemButton)
        .Field("supportButton", &O::supportButton)
        .Field("termsButton", &O::termsButton)
        .Field("privacyButton", &O::privacyButton)
        .Field("closeButton", &O::closeButton, Need::Required)
        .Field("motionButton", &O::motionButton)
        .Field("motionState", &O::motionState);
}
