// MainMenuWindow: the main menu ("MainMenu"), the hub a signed-in player returns to between games. It
// shows the player's name, avatar, balances, boosters, level and ticket clock, the Sparq+ membership,
// the unread-chat and online-friend badges, the daily question and a featured carousel, and its
// buttons open every other screen.
//
// Labels are rewritten every frame from the local profile, so what other screens change there shows
// within a frame without a notification. A button whose screen is not part of this build logs that and
// leaves the menu as it is. Main thread only.
//
// Binding table (MenuComponents.cpp): required userName, avatar, gems, logic, tickets, level,
// levelBar, ticketClock, ticketBar, plusBadge, dailyButton, dailyTopic, dailyAnswered; every other
// field is optional, and a missing one is simply not shown or not wired.
#pragma once

#include "social/DailyQuestionFlow.h"
#include "social/Profile.h"

#include "shell/Window.h"

#include "net/APIResponse.h"
#include "platform/ui/Button.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/Picture.h"
#include "platform/ui/WeakRef.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MainMenuWindow : public Platform::Component<MainMenuWindow, Quarvel::UI::Window> {
  public:
    using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

    static constexpr float fadeTime = 0.5f;
    static constexpr float carouselWait = 5;             // seconds on one featured item
    static constexpr std::int64_t refillSeconds = 1800;  // the client's picture of the server's refill

    // What the menu asks of screens and services built apart from it; the composition root fills in
    // what this build has. A missing one is logged when it would be used.
    struct Links {
        // The profile screen's LoadProfile for a player id.
        std::function<void(std::int64_t userId)> loadProfile;
        // A rewarded advertisement for the account (its user id in decimal) with the offer's data.
        std::function<void(const std::string& userId, const std::string& data)> showRewardedAd;
        DailyQuestionFlow::Screens dailyScreens;
        // Whether the player belongs to a game; the return-to-game button follows it every frame.
        std::function<bool()> inGame;
    };
    static Links& Hooks();

    // ---- Button actions: each opens its window, closing the others, with a 0.5 s fade.
    void OpenBattle() { Open("Battle"); }
    void OpenVersus() { Open("Versus"); }
    void OpenTimeTrial() { Open("TimeTrial"); }
    void OpenCategories() { Open("Category"); }
    void OpenEvents() { Open("Events"); }
    void OpenLeaderboards() { Open("Leaderboards"); }
    void OpenFriends() { Open("Friends"); }
    void OpenStore() { Open("Store"); }
    void OpenProfile();
    void OpenChat() { Open("Chat"); }
    void OpenSettings() { Open("Options"); }
    void OpenRegister() { Open("Register"); }
    void OpenTeam() { Open("Team"); }
    void OpenGame() { Open("GameView"); }
    void OpenGemsModal() { Open("StoreModalGems"); }
    void OpenLogicModal() { Open("StoreModalLogic"); }
    void OpenTicketsModal() { Open("StoreModalTickets"); }
    void ViewTicketAd() { ViewAd("ticket"); }
    void ViewGemAd() { ViewAd("gems"); }
    void SendFeedback();
    void ResetTimer() { timer = 0; }
    // Opens the window, or logs that this build has none with that id; whether it opened.
    bool Open(std::string_view windowId);

    // ---- Called by other screens
    void SetChatNotifications(std::int32_t amount);
    void SetPartyChatNotifications(std::int32_t amount);
    void SetGameChatNotifications(std::int32_t amount);
    void SetFriendCount(std::int32_t count);
    // Sign-in and account screens: the friend badge from the profile's onlineFriends.
    void SetOnlineFriends(std::int32_t count) { SetFriendCount(count); }
    void SetUserName(const std::string& name);
    void SetAvatar(std::shared_ptr<const Platform::Picture> picture);
    // Only a guest account that has not registered shows the register button.
    void ShowRegisterButton(bool show);
    // Shown while the player belongs to a game.
    void ShowReturnToGame(bool show);
    // Asks the server whether a ticket is due; one check at a time, none again after a refused one.
    void RefreshTickets();
    // The balances, level, membership and ticket clock of a record (the local one every frame; a
    // sample one for pictures of the screen). Sends nothing.
    void ShowProfile(const Profile& profile);
    // The daily question button from a "question/daily" reply's data, without fetching its picture;
    // false (and the button hidden) when the data has no category.
    bool RenderDaily(const nlohmann::ordered_json& data);

    // ---- The badge text of a count: grouped digits below 100, else "99+".
    static std::string BadgeText(std::int32_t count);
    // Whole numbers with thousands separators.
    static std::string Grouped(std::int64_t value);

    // ---- Window hooks
    void OnInitialized() override;
    void OnWindowOpened() override;
    void Update(double seconds) override;

    // ---- Designer values
    std::int32_t maxTickets = 5;
    // The window each featured page opens when tapped, in page order.
    std::vector<std::string> featuredWindows;

    // ---- State
    std::int32_t unreadChats = 0;
    std::int32_t unreadPartyChats = 0;
    std::int32_t unreadGameChats = 0;
    std::int32_t friendCount = 0;
    std::optional<DateTime> dailyExpiration;
    float timer = 0;
    bool refreshing = false;

    // ---- Layout references
    Platform::WeakRef<Platform::Label> userName;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Label> gems;
    Platform::WeakRef<Platform::Label> logic;
    Platform::WeakRef<Platform::Label> tickets;
    Platform::WeakRef<Platform::Label> surveys;
    Platform::WeakRef<Platform::Label> skips;
    Platform::WeakRef<Platform::Label> reduces;
    Platform::WeakRef<Platform::Label> retries;
    Platform::WeakRef<Platform::Label> level;
    Platform::WeakRef<Platform::Image> levelBar;
    Platform::WeakRef<Platform::Label> ticketClock;
    Platform::WeakRef<Platform::Image> ticketBar;
    Platform::WeakRef<Platform::Node> plusBadge;
    Platform::WeakRef<Platform::Label> plusText;
    Platform::WeakRef<Platform::Node> chatBadge;
    Platform::WeakRef<Platform::Label> chatBadgeCount;
    Platform::WeakRef<Platform::Node> partyChatBadge;
    Platform::WeakRef<Platform::Label> partyChatBadgeCount;
    Platform::WeakRef<Platform::Node> gameChatBadge;
    Platform::WeakRef<Platform::Label> gameChatBadgeCount;
    Platform::WeakRef<Platform::Node> friendBadge;
    Platform::WeakRef<Platform::Label> friendBadgeCount;
    Platform::WeakRef<Platform::Button> dailyButton;
    Platform::WeakRef<Platform::Label> dailyTopic;
    Platform::WeakRef<Platform::Image> dailyPicture;
    Platform::WeakRef<Platform::Label> dailyExpiry;
    Platform::WeakRef<Platform::Node> dailyAnswered;
    Platform::WeakRef<Platform::Carousel> featured;
    Platform::WeakRef<Platform::Button> registerButton;
    Platform::WeakRef<Platform::Button> returnButton;
    Platform::WeakRef<Platform::Button> battleButton;
    Platform::WeakRef<Platform::Button> versusButton;
    Platform::WeakRef<Platform::Button> timeTrialButton;
    Platform::WeakRef<Platform::Button> categoriesButton;
    Platform::WeakRef<Platform::Button> eventsButton;
    Platform::WeakRef<Platform::Button> leaderboardsButton;
    Platform::WeakRef<Platform::Button> friendsButton;
    Platform::WeakRef<Platform::Button> storeButton;
    Platform::WeakRef<Platform::Button> profileButton;
    Platform::WeakRef<Platform::Button> chatButton;
    Platform::WeakRef<Platform::Button> settingsButton;
    Platform::WeakRef<Platform::Button> teamButton;
    Platform::WeakRef<Platform::Button> gemsButton;
    Platform::WeakRef<Platform::Button> logicButton;
    Platform::WeakRef<Platform::Button> ticketsButton;
    Platform::WeakRef<Platform::Button> ticketAdButton;
    Platform::WeakRef<Platform::Button> gemAdButton;
    Platform::WeakRef<Platform::Button> feedbackButton;

  private:
    void ViewAd(const std::string& offer);
    void RenderBalances(const Profile& profile);
    // mayCheck: a refill that is due asks the server.
    void RenderTicketClock(const Profile& profile, bool mayCheck);
    void OnDailyReply(const Quarvel::API::APIResponse& reply);
    void PlayDaily();
    static void SetBadge(std::int32_t& field, std::int32_t amount,
                         const Platform::WeakRef<Platform::Node>& badge,
                         const Platform::WeakRef<Platform::Label>& label);

    bool ticketCheckRefused = false;
    nlohmann::ordered_json dailyData;
    std::string dailyPictureUrl;  // the picture asked for last
    std::shared_ptr<DailyQuestionFlow> dailyFlow;
    int avatarListener = 0;
};
