// The match's ad break with an interstitial on the real "Ad" window: closed by the player it tells
// the server once; when the server goes on first (its wait ran out, or the match ended) the ad is
// taken away instead of covering the next screen, and the server hears nothing late.
#include "match/MatchFixture.h"

#include "store/AdManager.h"

namespace Testing {
namespace {

// Fills every unit at once with a five-second ad.
class ReadyAds : public AdBackend {
  public:
    void Load(AdUnit, std::function<void(AdLoadResult)> onDone) override {
        AdLoadResult result;
        result.outcome = AdLoadResult::Outcome::Loaded;
        result.ad.id = "break-" + std::to_string(++loads);
        result.ad.headline = "Fresh lemonade";
        result.ad.seconds = 5;
        onDone(std::move(result));
    }
    void ReportWatched(const AdCreative&, const AdRewardClaim&, std::function<void(bool)> onDone) override {
        onDone(true);
    }
    int loads = 0;
};

class AdBreak : public MatchFixture {
  protected:
    void SetUp() override {
        MatchFixture::SetUp();
        AdManager::Instance().SetBackend(std::make_shared<ReadyAds>());
        StartBattle();
    }
    void TearDown() override {
        // Back to the presenter the shipped components set, without a service.
        AdManager::Instance().SetBackend(nullptr);
        MatchFixture::TearDown();
    }
};

TEST_F(AdBreak, ClosedByThePlayerTheBreakIsReportedOnce) {
    Push("game/ad", {{"game", GameId}});
    ASSERT_TRUE(driver.IsVisible("Ad"));
    EXPECT_TRUE(Sent("game/ad/finished").empty()) << "the ad is still running";
    Frames(5.5);
    ASSERT_EQ(driver.Click("Ad/Panel/Close"), "");
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("Ad"));
    const auto finished = Sent("game/ad/finished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["data"]["game"], GameId);
    EXPECT_EQ(AdManager::Instance().GetState(AdUnit::Interstitial), AdManager::State::Loaded)
        << "the next interstitial is ready";
}

TEST_F(AdBreak, WhenTheServerGoesOnFirstTheAdIsTakenAwayAndNothingIsSentLate) {
    struct Case {
        const char* what;
        const char* type;
        nlohmann::json data;
        const char* then;  // the window that must show, not covered by the ad
        double seconds;
    };
    const Case cases[] = {
        {"the next question", "game/question", Question(71, 0, 2), "BattleQuestion", 12},
        {"the match's end",
         "game/finished",
         {{"score", 0}, {"gems", 1}, {"logic", 10}, {"exp", 20}, {"rewards", nlohmann::json::object()}},
         "GamePostGame",
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!Match().HasGame()) StartBattle();
        const std::size_t sentBefore = Sent("game/ad/finished").size();
        Push("game/ad", {{"game", GameId}});
        ASSERT_TRUE(driver.IsVisible("Ad"));
        nlohmann::json data = c.data;
        if (data.contains("timer")) data["timer"] = Now() + 20000;
        Push(c.type, data, 1);
        EXPECT_FALSE(driver.IsVisible("Ad")) << "the ad would cover what comes: " << c.then;
        Frames(c.seconds);
        EXPECT_TRUE(driver.IsVisible(c.then));
        EXPECT_EQ(Sent("game/ad/finished").size(), sentBefore) << "the break was over on the server";
        EXPECT_EQ(AdManager::Instance().GetState(AdUnit::Interstitial), AdManager::State::Loaded)
            << "the ad's request was answered and the unit reloaded";
    }
}

// The server may start the next match while the last one's break is still open on screen (a match
// cut short, its end push lost): the new match's start closes the old break, which then tells the
// server nothing, and the new match plays, its own break included.
TEST_F(AdBreak, ANewMatchClosesTheOldMatchsBreak) {
    constexpr std::int64_t NextGame = GameId + 1;
    Push("game/ad", {{"game", GameId}});
    ASSERT_TRUE(driver.IsVisible("Ad"));
    Push("game/started",
         {{"id", NextGame},
          {"mode", 1},
          {"players",
           {{{"id", LocalId}, {"handle", "QuizWizard"}, {"bot", false}},
            {{"id", 903}, {"handle", "Rue"}, {"bot", true}}}}},
         1);
    EXPECT_FALSE(driver.IsVisible("Ad")) << "the old break would cover the new match";
    ASSERT_FALSE(Sent("game/join").empty());
    EXPECT_EQ(Sent("game/join").back()["data"]["game"], NextGame);
    Frames(6);
    EXPECT_TRUE(Sent("game/ad/finished").empty()) << "the old match's break is not reported late";

    auto question = Question(72, 0, 1);
    question["timer"] = Now() + 20000;
    Push("game/question", question, 1);
    Frames(12);
    EXPECT_TRUE(driver.IsVisible("BattleQuestion"));

    Push("game/ad", {{"game", NextGame}}, 1);
    ASSERT_TRUE(driver.IsVisible("Ad"));
    Frames(5.5);
    ASSERT_EQ(driver.Click("Ad/Panel/Close"), "");
    Frames(1);
    const auto finished = Sent("game/ad/finished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["data"]["game"], NextGame);
}

}  // namespace
}  // namespace Testing
