// Startup: the game's start-up. After the framework's splash screen it creates the long-lived
// managers, applies the stored volumes and starts the menu music, covers the screen with the loading
// window and loads the menu scene; then it connects to the game server, signs in with the stored
// account, and opens the main menu (signed in) or the start screen (not). It counts failed connection
// attempts and says so on the message window, and shows server announcements at any time.
// Main thread only: every server reply and connection callback arrives through the main-thread queue.
#pragma once

#include "shell/BaseStartup.h"

#include "net/APIResponse.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class Startup : public Quarvel::Scenes::BaseStartup {
  public:
    static constexpr int ReconnectingAfter = 5;
    static constexpr int ConnectionLostAfter = 10;

    Startup();

    void LoadMenu() override;
    // The sign-in, run once the menu scene has loaded.
    void OnStartup();
    // Seconds the splash screen still stands before the menu loads; none before it shows or after.
    std::optional<double> SecondsUntilMenu() const;

    std::string api;  // the game server's wss:// address
    int failAttempts = 0;

    // Platform and later facilities. quit ends the application; subscribeTopic joins a push-message
    // topic. The match controller's game and question (none while it is not running a match) and the
    // question screen's start (round, due time, question data) take effect once those exist.
    std::function<void()> quit;
    std::function<void(const std::string& topic)> subscribeTopic;
    std::function<std::optional<std::int64_t>()> currentGame;
    std::function<std::optional<std::int64_t>()> currentQuestionId;
    std::function<void(int round, std::int64_t due, const nlohmann::ordered_json& data)> playQuestion;

  private:
    bool menuRequested = false;
    void OnConnected(bool connected);
    void Authorize();
    void OnAuthReply(const Quarvel::API::APIResponse& reply);
    void OnAuthorizationResult(bool authorized);
    void Resume(std::int64_t gameId);
    void StartQuestion(int round, std::int64_t due, bool bonus, const nlohmann::ordered_json& data);
    static void ShowServerMessage(const Quarvel::API::APIResponse& push);
};
