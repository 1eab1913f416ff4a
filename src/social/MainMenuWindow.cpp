// MainMenuWindow: the hub's buttons, its per-frame labels, the ticket check and the daily question.
#include "social/MainMenuWindow.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/net/HttpsClient.h"
#include "platform/net/PictureDecoder.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "social/SupportMail.h"
#include "util/QVUtil.h"

#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <sstream>

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

namespace {

// Keeps the hub screen in step with the local profile and the server. Initialization wires the
// buttons, opening the window draws the profile and asks for the daily question, and Update then
// redraws balances and clocks. When a ticket refill is due, Update also sends a check whose reply
// writes back into that same profile, so the next frame shows the result. Replies and downloads
// hold weak references, because the menu may be gone when they arrive. The drawing helpers skip
// layout fields that are not bound.
std::int64_t NowMillis() {
    return Platform::Time::Instance().UnixMillis();
}

// Both sides are in milliseconds, so a time 2500 ms ahead gives 2.5. A moment already past gives a
// negative number, which callers clamp or test themselves.
double SecondsUntil(const MainMenuWindow::DateTime& when) {
    return static_cast<double>(when.time_since_epoch().count() - NowMillis()) / 1000.0;
}

// The server's UTC date-times, "2026-12-23T10:00:00Z", with "Z" or an offset.
std::optional<MainMenuWindow::DateTime> ParseUtc(const std::string& text) {
    // The formats are tried in order. An offset is taken off to reach UTC, so
    // "2026-12-23T12:00:00+02:00" becomes 10:00 UTC, and the last form, which has no zone, is read
    // as UTC.
    for (const char* format : {"%FT%TZ", "%FT%T%Ez", "%F %T"}) {
        // Each attempt gets its own stream, because a failed parse leaves the old one in a failed
        // state and partly consumed.
        std::istringstream in(text);
        std::chrono::sys_seconds value;
        in >> date::parse(format, value);
        // Trailing white space is accepted, but other text left after the date rejects this format
        // and moves on to the next.
        if (!in.fail() && (in >> std::ws).eof()) return value;
    }
    return std::nullopt;
}

void Write(const Platform::WeakRef<Platform::Label>& label, const std::string& text) {
    if (auto* l = label.Get()) l->SetText(text);
}

// Writes a countdown and asks for a frame when its text next changes, so a still menu sleeps
// between the ticks instead of polling for them.
void WriteCountdown(const Platform::WeakRef<Platform::Label>& label, double seconds, bool forceSeconds,
                    const std::string& prefix = {}) {
    Write(label, prefix + Quarvel::QVUtil::PrettyTime(seconds, forceSeconds));
    // An unbound label asks for no frame, since no text on screen would change.
    if (label.Get())
        Platform::FrameTime::Instance().RequestFrameWithin(
            Quarvel::QVUtil::PrettyTimeChangesIn(seconds, forceSeconds));
}

void Fill(const Platform::WeakRef<Platform::Image>& image, float amount) {
    if (auto* i = image.Get()) i->SetFillAmount(amount);
}

void Show(const Platform::WeakRef<Platform::Node>& node, bool shown) {
    if (auto* n = node.Get()) n->SetActive(shown);
}

}  // namespace

MainMenuWindow::Links& MainMenuWindow::Hooks() {
    static Links* links = new Links();  // never torn down, like the other single instances
    return *links;
}

// Commas go in from the right, so an insertion never shifts the places still to come: 1234567
// becomes "1234,567" and then "1,234,567". The sign is set aside first, which keeps -123 from
// becoming "-,123".
std::string MainMenuWindow::Grouped(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

std::string MainMenuWindow::BadgeText(std::int32_t count) {
    return count < 100 ? Grouped(count) : "99+";
}

void MainMenuWindow::OnInitialized() {
    const auto bind = [](Platform::WeakRef<Platform::Button>& ref, std::function<void()> action) {
        if (auto* button = ref.Get()) {
            // Old handlers are dropped first, so wiring the same button again does not make one
            // tap act twice.
            button->onClick.RemoveAll();
            button->onClick.Add(std::move(action));
        }
    };
    bind(battleButton, [this] { OpenBattle(); });
    bind(versusButton, [this] { OpenVersus(); });
    bind(timeTrialButton, [this] { OpenTimeTrial(); });
    bind(categoriesButton, [this] { OpenCategories(); });
    bind(eventsButton, [this] { OpenEvents(); });
    bind(leaderboardsButton, [this] { OpenLeaderboards(); });
    bind(friendsButton, [this] { OpenFriends(); });
    bind(storeButton, [this] { OpenStore(); });
    bind(profileButton, [this] { OpenProfile(); });
    bind(chatButton, [this] { OpenChat(); });
    bind(settingsButton, [this] { OpenSettings(); });
    bind(teamButton, [this] { OpenTeam(); });
    bind(registerButton, [this] { OpenRegister(); });
    bind(returnButton, [this] { OpenGame(); });
    bind(gemsButton, [this] { OpenGemsModal(); });
    bind(logicButton, [this] { OpenLogicModal(); });
    bind(ticketsButton, [this] { OpenTicketsModal(); });
    bind(ticketAdButton, [this] { ViewTicketAd(); });
    bind(gemAdButton, [this] { ViewGemAd(); });
    bind(feedbackButton, [this] { SendFeedback(); });
    if (Platform::Node* pages = featured.Get() ? featured->content.Get() : nullptr) {
        // Each featured page is a button that opens the screen named for it; a tap restarts the wait.
        std::size_t index = 0;
        for (const auto& page : pages->Children()) {
            auto* button = page->GetComponentInChildren<Platform::Button>();
            if (!button) continue;
            // The index counts only pages that have a button. If the first page has none, the
            // second page takes featuredWindows[0]. A page beyond the end of the list gets an
            // empty target, and its tap only restarts the wait.
            const std::string target = index < featuredWindows.size() ? featuredWindows[index] : "";
            ++index;
            button->onClick.RemoveAll();
            button->onClick.Add([this, target] {
                ResetTimer();
                if (target == "ViewTicketAd") {
                    ViewTicketAd();
                } else if (target == "ViewGemAd") {
                    ViewGemAd();
                } else if (!target.empty()) {
                    Open(target);
                }
            });
        }
    }
    // The daily button stays hidden until RenderDaily gets data with a category.
    if (auto* button = dailyButton.Get()) button->GetNode().SetActive(false);

    Platform::WeakRef<MainMenuWindow> self(this);
    avatarListener = ProfileManager::Instance().OnAvatarChanged.Subscribe([self] {
        auto* menu = self.Get();
        // The profile is looked up when the event fires, not when subscribing, so the listener
        // follows whichever profile is local at that moment.
        auto profile = ProfileManager::Instance().LocalProfile();
        if (!menu || !profile) return;
        profile->GetImage([self](std::shared_ptr<const Platform::Picture> picture) {
            // The picture may be delivered later, so the menu is looked up again here instead of
            // reusing the pointer from above.
            if (auto* shown = self.Get()) shown->SetAvatar(std::move(picture));
        });
    });
}

void MainMenuWindow::OnWindowOpened() {
    auto profile = ProfileManager::Instance().LocalProfile();
    // The badge is hidden before the profile is looked at, so opening without a local profile
    // cannot leave an earlier membership showing.
    Show(plusBadge, false);
    if (auto* carousel = featured.Get()) carousel->StartAutoArrange();
    timer = 0;
    if (profile) ShowProfile(*profile);
    // Without a connection (a picture of the screen, say) there is no daily question to ask for.
    if (!Quarvel::API::API::Instance().IsConnected()) return;
    Platform::WeakRef<MainMenuWindow> self(this);
    APIMessage(Messages::QuestionDaily).Send([self](const APIResponse& reply) {
        if (auto* menu = self.Get()) menu->OnDailyReply(reply);
    });
}

void MainMenuWindow::Update(double seconds) {
    Window::Update(seconds);
    timer += static_cast<float>(seconds);
    // The wait restarts even when there is no second page to scroll to; otherwise the timer would
    // stay past its limit and a new frame would be requested at once, over and over.
    if (timer >= carouselWait) {
        if (auto* carousel = featured.Get(); carousel && carousel->PageCount() > 1) {
            carousel->StopAutoArrange();
            carousel->ScrollNext();
        }
        timer = 0;
    }
    // Asks to be woken when the carousel is next due: with the timer at 3.5 of 5 seconds, within
    // 1.5 seconds.
    Platform::FrameTime::Instance().RequestFrameWithin(
        std::max(0.0, static_cast<double>(carouselWait - timer)));
    auto profile = ProfileManager::Instance().LocalProfile();
    if (profile) RenderBalances(*profile);
    // An expired question is held at zero instead of counting into negative time.
    if (dailyExpiration) WriteCountdown(dailyExpiry, std::max(0.0, SecondsUntil(*dailyExpiration)), true);
    // This per-frame call passes true and so may send a ticket check; ShowProfile passes false,
    // which keeps it free of network traffic.
    if (profile) RenderTicketClock(*profile, true);
    if (const auto& inGame = Hooks().inGame) ShowReturnToGame(inGame());
}

void MainMenuWindow::ShowProfile(const Profile& profile) {
    Show(plusBadge, profile.Plus());
    RenderBalances(profile);
    RenderTicketClock(profile, false);
}

void MainMenuWindow::RenderBalances(const Profile& shown) {
    const Profile* profile = &shown;
    Write(gems, Grouped(profile->gems));
    Write(logic, Grouped(profile->logic));
    Write(surveys, Grouped(profile->surveys));
    Write(skips, Grouped(profile->skips));
    Write(reduces, Grouped(profile->reduces));
    Write(retries, Grouped(profile->retries));
    // A Plus profile shows a fixed symbol in place of its ticket count.
    Write(tickets, profile->Plus() ? "\xE2\x88\x9E" : Grouped(profile->tickets));
    const std::int32_t current = profile->Level();
    Write(level, Grouped(current));
    const auto& player = Player::Instance();
    // The bar shows progress within the current level, not total experience. If the level starts
    // at 200 and ends at 300, 250 experience gives 50 / 100, a half-full bar. A span of zero or
    // less gives an empty bar and avoids dividing by zero.
    const std::int32_t from = player.LevelToExperience(static_cast<float>(current - 1));
    const std::int32_t span = profile->ExperienceNeeded() - from;
    Fill(levelBar, span > 0 ? static_cast<float>(profile->exp - from) / static_cast<float>(span) : 0.0f);
}

void MainMenuWindow::RenderTicketClock(const Profile& shown, bool mayCheck) {
    const Profile* profile = &shown;
    // Membership is tested before the ticket count, so a Plus profile never reaches the refill
    // clock or its server check.
    if (profile->Plus()) {
        Write(ticketClock, "Unlimited!");
        Fill(ticketBar, 1);
        WriteCountdown(plusText, SecondsUntil(profile->plusExpiry), true, "Sparq+ Membership Active!\n\n");
        return;
    }
    if (profile->tickets >= maxTickets) {
        Write(ticketClock, "Max Tickets!");
        Fill(ticketBar, 1);
        return;
    }
    // The refill is due 1800 seconds after the last ticket. Ten minutes after it, 1200 seconds
    // remain and the bar stands at 1 - 1200 / 1800, about a third. The value goes negative once
    // the refill is overdue.
    const double remaining = static_cast<double>(profile->lastTicket.time_since_epoch().count() +
                                                 refillSeconds * 1000 - NowMillis()) /
                             1000.0;
    Fill(ticketBar, static_cast<float>(1.0 - remaining / static_cast<double>(refillSeconds)));
    // The waiting text stays while a check is unanswered. After a refusal, refreshing is still
    // set, so the second flag is what lets the countdown be drawn again.
    if (refreshing && !ticketCheckRefused) {
        Write(ticketClock, "Getting Ticket...");
        return;
    }
    WriteCountdown(ticketClock, remaining, false);
    // This comes after the countdown is written, because RefreshTickets replaces that text with
    // its waiting message.
    if (remaining <= 0 && mayCheck) RefreshTickets();
}

void MainMenuWindow::RefreshTickets() {
    if (refreshing) return;
    Write(ticketClock, "Getting Ticket...");
    // Set before sending, so the frames drawn while the reply is on its way do not each send
    // another check.
    refreshing = true;
    Platform::WeakRef<MainMenuWindow> self(this);
    APIMessage(Messages::AccountTicketCheck).Send([self](const APIResponse& reply) {
        auto* menu = self.Get();
        if (!menu) return;
        if (reply.isError) {
            // The server's refill goes on; the client shows the clock run past zero and asks no more.
            Log::Warning("Ticket check refused: {}", reply.error);
            menu->ticketCheckRefused = true;
            // Returning here leaves refreshing set, and the guard at the top then turns later
            // calls away.
            return;
        }
        const auto& data = DataReader::Data(reply);
        if (auto profile = ProfileManager::Instance().LocalProfile()) {
            // Each value is applied only if the reply carries it, and a date that does not parse
            // leaves the old one in place. A newer lastTicket is what restarts the countdown.
            if (const auto count = DataReader::Int32(data, "tickets")) profile->tickets = *count;
            if (const auto text = DataReader::String(data, "lastTicket")) {
                if (const auto when = ParseUtc(*text)) profile->lastTicket = *when;
            }
        }
        // Cleared after the profile is updated, so the clock is next drawn from the new values.
        menu->refreshing = false;
    });
}

// The caller passes its own counter by reference, so the count is kept even where the layout has
// no badge. Zero or less hides the badge; 150 shows as "99+".
void MainMenuWindow::SetBadge(std::int32_t& field, std::int32_t amount,
                              const Platform::WeakRef<Platform::Node>& badge,
                              const Platform::WeakRef<Platform::Label>& label) {
    field = amount;
    Show(badge, amount > 0);
    Write(label, BadgeText(amount));
}

void MainMenuWindow::SetChatNotifications(std::int32_t amount) {
    SetBadge(unreadChats, amount, chatBadge, chatBadgeCount);
}

void MainMenuWindow::SetPartyChatNotifications(std::int32_t amount) {
    SetBadge(unreadPartyChats, amount, partyChatBadge, partyChatBadgeCount);
}

void MainMenuWindow::SetGameChatNotifications(std::int32_t amount) {
    SetBadge(unreadGameChats, amount, gameChatBadge, gameChatBadgeCount);
}

void MainMenuWindow::SetFriendCount(std::int32_t count) {
    SetBadge(friendCount, count, friendBadge, friendBadgeCount);
}

void MainMenuWindow::SetUserName(const std::string& name) {
    Write(userName, name);
}

// A null picture is passed on with the tint left as it was.
void MainMenuWindow::SetAvatar(std::shared_ptr<const Platform::Picture> picture) {
    auto* image = avatar.Get();
    if (!image) return;
    // The layout's colour is the empty circle's; a picture shows in its own colours.
    if (picture) image->SetColor(Platform::Color::White());
    image->SetPicture(std::move(picture));
}

void MainMenuWindow::ShowRegisterButton(bool show) {
    if (auto* button = registerButton.Get()) button->GetNode().SetActive(show);
}

void MainMenuWindow::ShowReturnToGame(bool show) {
    if (auto* button = returnButton.Get()) button->GetNode().SetActive(show);
}

bool MainMenuWindow::Open(std::string_view windowId) {
    auto& ui = UIManager::Instance();
    // Checked before toggling, because the toggle disables the other windows and an unknown id
    // would otherwise risk leaving nothing to show.
    if (!ui.GetWindow(windowId)) {
        Log::Warning("No window {} in this build yet; the menu stays as it is", windowId);
        return false;
    }
    ui.ToggleWindow(windowId, true, DisableMode::Others, true, fadeTime);
    return true;
}

void MainMenuWindow::OpenProfile() {
    const auto userId = static_cast<std::int64_t>(Player::Instance().database.online.userId);
    // An empty std::function throws when called, so the hook is tested first. The window is still
    // opened when no loader is set.
    if (auto& load = Hooks().loadProfile) {
        load(userId);
    } else {
        Log::Warning("No profile screen in this build yet to load player {}", userId);
    }
    Open("Profile");
}

void MainMenuWindow::ViewAd(const std::string& offer) {
    // For the "ticket" offer the hook receives {"offer":"ticket","platform":"android"} as text,
    // with the keys in this order.
    const nlohmann::ordered_json data = {{"offer", offer}, {"platform", "android"}};
    const std::string userId = std::to_string(Player::Instance().database.online.userId);
    if (auto& show = Hooks().showRewardedAd) {
        show(userId, data.dump());
    } else {
        Log::Warning("No advertisement service in this build yet for the {} offer", offer);
    }
}

void MainMenuWindow::SendFeedback() {
    SupportMail::Send();
}

void MainMenuWindow::OnDailyReply(const APIResponse& reply) {
    const auto& data = DataReader::Data(reply);
    if (reply.isError || !reply.hasData) {
        if (auto* button = dailyButton.Get()) button->GetNode().SetActive(false);
        return;
    }
    // The text and button are drawn before any picture is fetched. Success also guarantees a
    // category object, which the dereference below relies on.
    if (!RenderDaily(data)) return;
    const auto categoryId = DataReader::Int64(*DataReader::Object(data, "category"), "id");
    // Without an id the question stays playable; only its picture is skipped.
    if (!categoryId) return;
    const auto& settings = Platform::Settings::Instance();
    const std::string url =
        fmt::format("https://{}:{}/image/category/{}", settings.GetString("imageHost", "localhost"),
                    settings.GetInt("imagePort", 8080), *categoryId);
    // The same day's question reopens the menu many times; its picture is fetched once.
    if (url == dailyPictureUrl) return;
    // Recorded before the request goes out, so reopening the menu during the download does not
    // start a second one.
    dailyPictureUrl = url;
    Platform::WeakRef<Platform::Image> picture = dailyPicture;
    Platform::WeakRef<MainMenuWindow> self(this);
    Platform::HttpsClient::Instance().Get(url, [picture, self, url](const Platform::HttpsResponse& response) {
        std::string problem = response.error;
        std::optional<Platform::Picture> decoded;
        // Decoding is tried only when the transfer reported no error. Either failure leaves its
        // reason in problem and decoded empty, so one branch handles both.
        if (problem.empty()) decoded = Platform::PictureDecoder::Decode(response.body, &problem);
        if (!decoded) {
            Log::Error("{} ({})", problem, url);
            if (auto* menu = self.Get()) menu->dailyPictureUrl.clear();  // the next opening tries again
            return;
        }
        if (auto* image = picture.Get()) {
            image->SetColor(Platform::Color::White());
            image->SetPicture(std::make_shared<const Platform::Picture>(std::move(*decoded)));
            // The placeholder's mark gives way to the picture.
            for (const auto& child : image->GetNode().Children()) child->SetActive(false);
        }
    });
}

bool MainMenuWindow::RenderDaily(const nlohmann::ordered_json& data) {
    Platform::Button* button = dailyButton.Get();
    if (!button) return false;
    if (!DataReader::Object(data, "category")) {
        button->GetNode().SetActive(false);
        return false;
    }
    button->GetNode().SetActive(true);
    dailyData = data;
    // Cleared first, so a question without a readable expiration does not inherit the previous
    // question's countdown.
    dailyExpiration.reset();
    if (const auto text = DataReader::String(data, "expiration")) dailyExpiration = ParseUtc(*text);
    const bool answered = DataReader::Bool(data, "answered", false);
    Show(dailyAnswered, answered);
    button->SetInteractable(!answered);
    // This runs for each usable reply, so the earlier handler has to go or one tap would call
    // PlayDaily several times.
    button->onClick.RemoveAll();
    button->onClick.Add([this] { PlayDaily(); });
    Write(dailyTopic, DailyQuestionFlow::TopicName(data));
    // Written at once so the label is right before the next Update, which then keeps it counting.
    if (dailyExpiration)
        Write(dailyExpiry, Quarvel::QVUtil::PrettyTime(std::max(0.0, SecondsUntil(*dailyExpiration)), true));
    return true;
}

void MainMenuWindow::PlayDaily() {
    // A second tap during a running flow is ignored; a finished flow is replaced by a new one
    // built from the latest daily data.
    if (dailyFlow && dailyFlow->Running()) return;
    dailyFlow = std::make_shared<DailyQuestionFlow>(Hooks().dailyScreens, dailyData);
    dailyFlow->Start();
}
