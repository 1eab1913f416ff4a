// Pictures of the social screens in the states the window pictures do not show, drawn off-screen at
// phone, tablet and desktop sizes into <build>/screenshots/<scene>-social-<state>.png: a lobby of eight
// players at the top of its list and scrolled to its end, and the friends screen's requests tab. They
// are for looking at; the test fails only when a picture cannot be drawn or the scene logs an error.
#include "support/ScreenshotScene.h"

#include "match/GameManager.h"
#include "match/screens/GameViewWindow.h"
#include "persist/Player.h"
#include "platform/ui/ScrollView.h"
#include "shell/UIManager.h"
#include "social/FriendSampleScreens.h"
#include "social/FriendsWindow.h"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using Device = Testing::ScreenshotScene::Device;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

class SocialScreenshots : public ::testing::TestWithParam<Device> {};

TEST_P(SocialScreenshots, AFullLobbyAndTheRequestsTab) {
    Testing::ScreenshotScene shots(GetParam());
    ASSERT_TRUE(shots.Ready()) << "no off-screen surface";
    shots.Run(0.1);
    auto& ui = UIManager::Instance();

    // The player hosts a Versus game of eight: every other guest still invited, the last a bot.
    auto* lobby = ui.GetWindow<GameViewWindow>("GameView");
    ASSERT_TRUE(lobby);
    lobby->reloadOnRender = false;
    auto& match = Trivia::GameManager::Instance();
    match.SetGame(41);
    match.gameMode = GameMode::Versus;
    match.role = Role::Host;
    match.players = {{Role::Host, static_cast<std::int64_t>(Player::Instance().database.online.userId),
                      "QuizWizard", true, false}};
    const char* guests[] = {"Nova", "Marigold_the_Great", "Kestrel", "Wren", "atlas_99", "PolarBear", "Pip"};
    for (std::size_t i = 0; i < std::size(guests); ++i)
        match.players.push_back({Role::Player, static_cast<std::int64_t>(77 + i), guests[i], i % 2 == 0,
                                 i + 1 == std::size(guests)});
    ui.ToggleWindow("GameView", true, DisableMode::Others, false, 0.5f);
    lobby->ShowPlayers(false);
    EXPECT_TRUE(shots.Shoot("social-LobbyOfEight"));
    auto* view = lobby->playerParent->Parent()->GetComponent<Platform::ScrollView>();
    ASSERT_TRUE(view);
    view->SetNormalizedPosition({0, 0});
    EXPECT_TRUE(shots.Shoot("social-LobbyOfEightScrolled"));
    match.ClearGame();

    ui.ToggleWindow("Friends", true, DisableMode::Others, false, 0.5f);
    ShowFriendScreenSample("Friends", nullptr);
    ui.GetWindow<FriendsWindow>("Friends")->DisplayRequests();
    EXPECT_TRUE(shots.Shoot("social-FriendRequests"));

    EXPECT_TRUE(shots.Errors().empty()) << fmt::format("{}", fmt::join(shots.Errors(), "\n"));
}

INSTANTIATE_TEST_SUITE_P(Scenes, SocialScreenshots,
                         ::testing::Values(Device{"mobile", 1080, 2340, true},
                                           Device{"tablet", 1536, 2048, true},
                                           Device{"desktop", 1920, 1080, false}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
