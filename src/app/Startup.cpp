// Startup: managers, music, the loading screen, connection, sign-in and the first screen.
#include "app/Startup.h"

#include "app/ChatRoutes.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "match/GameManager.h"
#include "match/LoadingCover.h"
#include "match/TriviaManager.h"
#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "shell/MessageWindow.h"
#include "shell/SceneManager.h"
#include "shell/UIManager.h"
#include "social/AccountFlow.h"
#include "social/ProfileManager.h"
#include "store/AdManager.h"

#include <algorithm>

using Platform::Log;
using Quarvel::API::API;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::UI::DisableMode;
using Quarvel::UI::MessageWindow;
using Quarvel::UI::UIManager;
namespace Messages = Quarvel::API::Messages;

namespace {

// Takes the game from the splash screen to its first screen. LoadMenu prepares the managers and
// loads the menu scene; once that has loaded, OnStartup installs the link's callbacks and
// connects. From there the link drives the flow: OnConnected counts failures, Authorize sends the
// stored account, and each path that reports an outcome does so through the link's OnAuthorized,
// which leads to OnAuthorizationResult and the first screen. Resume then puts the player back into
// a match that GameManager still holds. The callbacks capture this object, so it must outlive the
// link's use of them.
MessageWindow* MessageBox() {
    auto* box = UIManager::Instance().GetWindow<MessageWindow>("Message");
    if (!box) Log::Error("No message window to show a message on");
    return box;
}

}  // namespace

// The three match hooks get working defaults here but stay public fields that can be replaced.
// Each looks up GameManager when it is called, not now, so building a Startup doesn't create that
// manager.
Startup::Startup() {
    OnStartupComplete.push_back([this] { OnStartup(); });
    currentGame = []() -> std::optional<std::int64_t> {
        const auto& match = Trivia::GameManager::Instance();
        if (!match.HasGame()) return std::nullopt;
        return match.GameId();
    };
    currentQuestionId = []() -> std::optional<std::int64_t> {
        const auto& match = Trivia::GameManager::Instance();
        if (!match.question) return std::nullopt;
        return match.question->id;
    };
    playQuestion = [](int round, std::int64_t due, const nlohmann::ordered_json& data) {
        Trivia::GameManager::Instance().Resume(round, due, data);
    };
}

// The difference is clamped because a frame can step past the end of the wait: with a wait of 5 s,
// a time of 3.5 gives 1.5 and a time of 5.02 gives 0, not a negative number. The frame loop uses
// the value to wake up in time for the menu.
std::optional<double> Startup::SecondsUntilMenu() const {
    if (!splashActive || menuRequested) return std::nullopt;
    return std::max(0.0, static_cast<double>(waitTime - currentTime));
}

void Startup::LoadMenu() {
    // From here on SecondsUntilMenu returns none, so the splash no longer asks for frames.
    menuRequested = true;
    // The long-lived managers register their push handlers when created; the team and chat managers
    // join them here once they exist.
    Trivia::GameManager::Instance();
    AdManager::Instance();
    StartChat();
    const auto& database = Player::Instance().database;
    Quarvel::Audio::Sounds::SoundManager::Instance().SetVolume(database.soundVolume);
    auto& music = Quarvel::Audio::Music::MusicManager::Instance();
    // The stored volume is set before the song is requested, so the music doesn't start at another
    // level.
    music.SetVolume(database.musicVolume);
    music.PlaySongByGroupName(menuSongGroup);

    auto& ui = UIManager::Instance();
    // The splash is hidden and the scene load begun from the loading window's callback, not
    // straight after this call, so the loading window takes over from the splash before either
    // happens.
    ui.ToggleWindow("Loading", true, DisableMode::None, false, 3, [this] {
        UIManager::Instance().ToggleWindow("SplashScreen", false, DisableMode::None, false, 0.5f);
        Quarvel::Scenes::SceneManager::Instance().LoadLevel(targetScene, [this] { CompleteStartup(); });
    });
}

void Startup::OnStartup() {
    Log::Info("Connecting to Game Server...");
    for (const char* topic : {"featuredCategory", "dailyQuestion"}) {
        // The hook is optional, and calling an empty std::function throws.
        if (subscribeTopic) subscribeTopic(topic);
    }
    auto& link = API::Instance();
    // All handlers are in place before Connect at the end, so no push or connection result can
    // arrive without a receiver.
    link.RegisterHandler(Messages::ServerMessage, [](const APIResponse& push) { ShowServerMessage(push); });
    link.SetAuthorize([this] { Authorize(); });
    link.SetAuthResult([this](bool authorized) { OnAuthorizationResult(authorized); });
    link.SetOnConnected([this](bool connected) { OnConnected(connected); });
    failAttempts = 0;
    link.Connect(api, false);
}

// Counts failures in a row, since a success sets the count back to 0. The fifth failure shows the
// reconnecting notice, and the tenth and later ones show the final message with its quit button.
void Startup::OnConnected(bool connected) {
    if (connected) {
        Log::Error("Success on Attempt {}", failAttempts);
        failAttempts = 0;
        // Looked up directly and not through MessageBox, because a missing window is no error when
        // there is nothing to show.
        auto* box = UIManager::Instance().GetWindow<MessageWindow>("Message");
        if (box && box->Active()) box->Close();
        return;
    }
    Log::Info("Fail on Attempt {}", failAttempts);
    // Raised after the log line and before the comparisons: the first failure is logged as attempt
    // 0, and the one logged as attempt 4 brings the count to 5 and shows the notice.
    ++failAttempts;
    // The larger limit has to be tested first, as a count of 10 also meets the smaller one and
    // would otherwise show the reconnecting notice again.
    if (failAttempts >= ConnectionLostAfter) {
        if (auto* box = MessageBox()) {
            box->ShowOkay(
                "Connection Lost",
                "Connection to the Trivia server failed.\n\nPlease reload the game to try again.",
                [this] {
                    if (quit) quit();
                },
                "Ok", true);
        }
    } else if (failAttempts >= ReconnectingAfter) {
        if (auto* box = MessageBox())
            box->ShowStatic("Reconnecting...", "We're reconnecting back to the server, please wait!");
    }
}

// Without a stored login the answer is known at once, so a refusal is reported without asking the
// server and the start screen opens.
void Startup::Authorize() {
    const auto& account = Player::Instance().database.online;
    if (!account.loggedIn()) {
        API::Instance().OnAuthorized(false);
        return;
    }
    Log::Info("Checking Authorization - Logged in: True");
    APIMessage(Messages::AccountAuth, {{"userId", account.userId}, {"token", account.token}})
        .Send([this](const APIResponse& reply) { OnAuthReply(reply); });
}

// The specific error codes are tested before the general isError check, which would otherwise
// swallow them. A banned account or one in use elsewhere only gets a message: no result is
// reported, so neither the menu nor the start screen is opened. Any other error, or a reply of
// another type, counts as not signed in.
void Startup::OnAuthReply(const APIResponse& reply) {
    if (reply.isError && reply.error == "account/banned") {
        if (auto* box = MessageBox()) box->ShowOkay("Banned", "Your account has been banned!", "Ok");
        return;
    }
    if (reply.isError && reply.error == "account/active") {
        if (auto* box = MessageBox()) {
            box->ShowOkay("Already Logged In",
                          "Your account is already in use on another device,\n\nPlease stop playing on that "
                          "device and try again.",
                          "Ok");
        }
        return;
    }
    if (reply.isError || reply.type != "account/authorized") {
        API::Instance().OnAuthorized(false);
        return;
    }
    auto registered = reply.data.find("registered");
    // The value is compared as text, so a missing field or any spelling other than "True" counts
    // as not registered.
    const bool isRegistered = registered != reply.data.end() && registered->second == "True";
    Log::Info("Loading profile!");
    const auto userId = static_cast<std::int64_t>(Player::Instance().database.online.userId);
    ProfileManager::Instance().GetProfile(
        userId,
        [isRegistered](std::shared_ptr<Profile> profile) {
            // A missing profile counts as a failed sign-in. Success is reported only after
            // FillMainMenu, so the menu has its content before OnAuthorizationResult opens it.
            if (!profile) {
                API::Instance().OnAuthorized(false);
                return;
            }
            AccountFlow::FillMainMenu(profile, !isRegistered);
            API::Instance().OnAuthorized(true);
        },
        // The menu opens without the avatar; FillMainMenu shows it when its download arrives.
        false, true,
        [] {
            // A refused load must not leave the player on the loading screen.
            API::Instance().OnAuthorized(false);
        });
}

// Both branches open their screen first and close the loading window last, so the change happens
// behind it.
void Startup::OnAuthorizationResult(bool authorized) {
    auto& ui = UIManager::Instance();
    if (authorized) {
        // Its creation asks for the category list, which the server gives only to a signed-in player.
        TriviaManager::Instance();
        // The start screens live in a group of their own, which the main group replaces.
        ui.ToggleWindow("StartGroup", false, DisableMode::None, false, 0.5f);
        ui.ToggleWindow("MainSafeArea", true, DisableMode::None, false, 0.5f);
        ui.ToggleWindow("MainMenu", true, DisableMode::None, false, 0.5f);
        if (currentGame) {
            if (auto game = currentGame()) Resume(*game);
        }
    } else {
        ui.ToggleWindow("Start", true, DisableMode::None, true, 0.5f);
    }
    ui.ToggleWindow(loadingWindow, false, DisableMode::None, false, 0.5f);
}

// Joins the match and asks for its state only once the join has succeeded. An error in either
// reply ends the attempt silently and leaves the main menu open.
void Startup::Resume(std::int64_t gameId) {
    APIMessage(Messages::GameJoin, {{"game", gameId}}).Send([this, gameId](const APIResponse& joined) {
        if (joined.isError) return;
        APIMessage(Messages::GameLoad, {{"game", gameId}}).Send([this](const APIResponse& loaded) {
            if (loaded.isError) return;
            using Quarvel::API::DataReader;
            const auto& data = DataReader::Data(loaded);
            const int round = DataReader::Int32(data, "round", 0);
            const std::int64_t timer = DataReader::Int64(data, "timer", 0);
            const bool bonus = DataReader::Bool(data, "bonus", false);
            std::optional<std::int64_t> questionId;
            if (const auto* question = DataReader::Object(data, "question"))
                questionId = DataReader::Int64(*question, "id");
            // Without an open question the next "game/question" brings the round.
            if (!questionId) return;
            // If question 812 is on the screen and the server also reports 812, restarting it
            // would disturb the running round; if the server has moved on to 813, the new one
            // starts. With no question on the screen the two never match, so the round starts.
            if (currentQuestionId && currentQuestionId() == questionId) return;
            // The data is captured by value: it is a reference taken from the reply, which may be
            // gone when the cover runs this.
            LoadingCover::Cover(
                [this, round, timer, bonus, data] { StartQuestion(round, timer, bonus, data); });
        });
    });
}

// A bonus round starts from the callback of its sound, an ordinary one at once. The due time is
// passed on unchanged, so the sound's length isn't added to it. The hook is tested once on entry,
// and the callback relies on it still being set.
void Startup::StartQuestion(int round, std::int64_t due, bool bonus, const nlohmann::ordered_json& data) {
    if (!playQuestion) return;
    if (!bonus) {
        playQuestion(round, due, data);
        return;
    }
    Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound(
        "bonus_question", 0, false,
        [this, round, due, data](const auto*) { playQuestion(round, due, data); });
}

// A push without a message field still opens the box, with empty text. The text is logged first,
// so it is kept even if there is no message window.
void Startup::ShowServerMessage(const APIResponse& push) {
    auto message = push.data.find("message");
    const std::string text = message != push.data.end() ? message->second : "";
    Log::Info("Server Message: {}", text);
    if (auto* box = MessageBox()) box->ShowOkay("Server Message", text, "Ok");
}
