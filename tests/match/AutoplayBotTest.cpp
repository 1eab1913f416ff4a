// The autoplay bot on the result screen of the phone scene: it pays only for a revive it can afford
// and closes a store that comes up over the match instead of waiting under it.
#include "MatchFixture.h"

#include "app/AutoplayBot.h"
#include "match/TriviaQuestion.h"
#include "match/screens/GameResultWindow.h"

namespace {

class AutoplayOnTheResult : public Testing::MatchFixture {
  protected:
    void OfferRevive() {
        StartBattle();
        Match().reviveCost = 50;  // a paid revive in an earlier test raised it
        auto* result = Quarvel::UI::UIManager::Instance().GetWindow<GameResultWindow>("GameResult");
        ASSERT_TRUE(result);
        result->Render(GameResultWindow::Result::Incorrect, std::make_shared<TriviaQuestion>());
        Frames(1);
        ASSERT_TRUE(driver.IsVisible("GameResult/Panel/Revive"));
    }
    // One bot step: a tick long enough for its next tap, then the frames for the tap's effect.
    void Step(AutoplayBot& bot) {
        bot.Tick(1);
        Frames(1);
    }
    AutoplayBot::Options options{.mode = AutoplayBot::Mode::Battle, .seed = 1};
};

struct Purse {
    const char* name;
    std::int32_t gems;  // the revive costs 50
    bool revives;
};

class AutoplayWithGems : public AutoplayOnTheResult, public ::testing::WithParamInterface<Purse> {};

TEST_P(AutoplayWithGems, TakesTheReviveOnlyWhenItCanPay) {
    const auto& p = GetParam();
    SignIn({{"gems", p.gems}});
    OfferRevive();
    AutoplayBot bot(driver, options);
    Step(bot);
    EXPECT_EQ(log.Mentions("Autoplay tapped GameResult/Panel/Revive"), p.revives);
    EXPECT_EQ(log.Mentions("Autoplay tapped GameResult/Panel/Continue"), !p.revives);
    EXPECT_EQ(Sent("game/revive").size(), p.revives ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, AutoplayWithGems,
                         ::testing::Values(Purse{"None", 0, false}, Purse{"OneShort", 49, false},
                                           Purse{"Enough", 50, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoplayOnTheResult, ClosesAStoreOverTheOfferAndThenGoesOn) {
    SignIn({{"gems", 20}});
    OfferRevive();
    ASSERT_EQ(driver.Click("GameResult/Panel/Revive"), "");
    Reply("game/revive", {{"error", "revive/insufficient"}});
    ASSERT_TRUE(driver.IsVisible("StoreModalGems"));
    ASSERT_NE(driver.Click("GameResult/Panel/Continue"), "") << "the store covers the offer";

    AutoplayBot bot(driver, options);
    Step(bot);
    EXPECT_TRUE(log.Mentions("Autoplay tapped StoreModalGems/Panel/Close"));
    EXPECT_FALSE(driver.IsVisible("StoreModalGems"));
    Step(bot);
    EXPECT_TRUE(log.Mentions("Autoplay tapped GameResult/Panel/Continue"));
}

}  // namespace
