// ProfileScreens: the four screens around a player's record. ProfileWindow ("Profile") shows any
// player's statistics, and for another player the friend and report actions; LeaderboardWindow
// ("Leaderboards") lists the server's ranking, rebuilt on every opening; ReportPlayerWindow
// ("ReportPlayer") sends a report; RedeemCodeWindow ("RedeemCode") redeems a code and shows what it
// granted. Main thread only.
#pragma once

#include "social/FriendViews.h"
#include "social/Profile.h"

#include "shell/Window.h"

#include "net/APIResponse.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProfileWindow : public Platform::Component<ProfileWindow, Quarvel::UI::Window> {
  public:
    // The statistics' texts of a record.
    struct Stats {
        std::string level, games, wins, winPercent, totalScore, averageScore;
    };
    static Stats StatsOf(const Profile& profile);

    // Fills the screen for that player once the record arrives; the caller opens "Profile".
    void LoadProfile(std::int64_t id);
    // The label of the friend button for another player, from the lists as last loaded.
    static std::string FriendButtonText(const Profile& profile);

    // Fills the screen from a record at hand, without asking the server.
    void Show(const std::shared_ptr<Profile>& profile);
    // The avatar button of the signed-in player's own profile (AvatarUpload).
    void ChangeAvatar();
    // The avatar button's text: what it does, or below level 5 what unlocks it.
    static std::string ChangeAvatarText(std::int32_t exp);

    void OnInitialized() override;

    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Label> levelLabel;
    Platform::WeakRef<Platform::Label> gamesLabel;
    Platform::WeakRef<Platform::Label> winsLabel;
    Platform::WeakRef<Platform::Label> winPercentLabel;
    Platform::WeakRef<Platform::Label> totalScoreLabel;
    Platform::WeakRef<Platform::Label> averageScoreLabel;
    Platform::WeakRef<Platform::Node> interactionLabel;  // shown for other players
    Platform::WeakRef<Platform::Button> friendButton;
    Platform::WeakRef<Platform::Label> friendButtonLabel;
    Platform::WeakRef<Platform::Button> reportButton;
    Platform::WeakRef<Platform::Button> closeButton;
    Platform::WeakRef<Platform::Button> changeAvatarButton;  // own profile only
    Platform::WeakRef<Platform::Label> changeAvatarLabel;
    Platform::WeakRef<Platform::Node> avatarLock;  // shown below level 5
    Platform::WeakRef<Platform::Node> uploading;   // shown while an avatar is on its way

    std::shared_ptr<Profile> shown;  // the player on screen

  private:
    void FriendAction();
    void ShowChangeAvatar(bool own);
    int requested = 0;  // only the last LoadProfile fills the screen
};

class LeaderboardObject : public Platform::Component<LeaderboardObject> {
  public:
    void Render(std::int64_t playerId, std::int32_t rank, const std::string& name, std::int64_t score);

    std::int64_t playerId = 0;
    Platform::WeakRef<Platform::Label> rankLabel;
    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Label> scoreLabel;
    Platform::WeakRef<Platform::Button> profileButton;
};

class LeaderboardWindow : public Platform::Component<LeaderboardWindow, Quarvel::UI::Window> {
  public:
    void OnInitialized() override;
    void OnWindowOpened() override;
    // The rows from a "leaderboard/load" reply; false when it holds no results.
    bool Render(const Quarvel::API::APIResponse& reply);

    Platform::WeakRef<Platform::Node> rowTemplate;
    Platform::WeakRef<Platform::Node> rowParent;
    Platform::WeakRef<Platform::Node> busy;
    Platform::WeakRef<Platform::Button> closeButton;
    std::vector<Platform::WeakRef<LeaderboardObject>> rows;

  private:
    void Clear();
    int requested = 0;
};

class ReportPlayerWindow : public Platform::Component<ReportPlayerWindow, Quarvel::UI::Window> {
  public:
    void Render(std::shared_ptr<Profile> profile);
    void Submit();
    void OnInitialized() override;

    std::shared_ptr<Profile> target;
    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Dropdown> reasons;
    Platform::WeakRef<Platform::TextInput> details;
    Platform::WeakRef<Platform::Label> responseLabel;
    Platform::WeakRef<Platform::Button> submitButton;
    Platform::WeakRef<Platform::Button> closeButton;
};

class RedeemCodeWindow : public Platform::Component<RedeemCodeWindow, Quarvel::UI::Window> {
  public:
    static constexpr const char* Prompt = "Do you have a redemption code to use? Input it here!";
    // The message for an error code; empty when none is shown.
    static std::string ErrorText(const std::string& code);
    // What a "code/redeemed" reply granted, as "+50 gems, +1 ticket"; empty when it names nothing.
    static std::string RewardText(const nlohmann::ordered_json& data);

    void Redeem();
    void OnInitialized() override;
    void OnWindowOpened() override;

    Platform::WeakRef<Platform::TextInput> codeInput;
    Platform::WeakRef<Platform::Label> responseLabel;
    Platform::WeakRef<Platform::Button> redeemButton;
    Platform::WeakRef<Platform::Button> closeButton;
    Platform::Color successColor = FriendViews::Rgb(0x2FBF71);
    Platform::Color promptColor = FriendViews::Rgb(0xB9B6E8);

  private:
    bool redeeming = false;
};
