// The post-game: the point list counting up line by line (and all at once on skip), the reward counters
// crediting the local profile exactly once however the phases are skipped, the level-up at the
// experience the next level needs, and the level-up window's reward list.
#include "MatchScreenFixture.h"

#include "match/screens/GamePostGameWindow.h"
#include "match/screens/LevelUpWindow.h"

using Testing::MatchScreenFixture;
using Phase = GamePostGameWindow::Phase;

namespace {

class PostGameTest : public MatchScreenFixture {
  protected:
    GamePostGameWindow& Open(const std::vector<PointEntry>& entries, std::int32_t logic, std::int32_t gems,
                             std::int32_t exp, std::vector<LevelReward> rewards = {}) {
        Trivia::GameManager::Instance().pointEntries = entries;
        scene->Manager().ToggleWindow("GamePostGame", true, Quarvel::UI::DisableMode::None, false, 3);
        auto& post = Screen<GamePostGameWindow>("GamePostGame");
        post.Render(logic, gems, exp, std::move(rewards));
        return post;
    }
    std::string Press() { return scene->driver.Click("GamePostGame/Column/Action"); }
    // Runs frames until the phase is reached (or a minute has passed).
    void RunUntil(GamePostGameWindow& post, Phase phase) {
        for (int i = 0; i < 480 && post.CurrentPhase() != phase; ++i) scene->Run(0.125);
        ASSERT_EQ(post.CurrentPhase(), phase);
    }
    // The rows on screen: type and points texts.
    std::vector<std::pair<std::string, std::string>> Rows(GamePostGameWindow& post) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& child : post.pointParent->Children()) {
            auto* row = child->GetComponent<PointRow>();
            if (!child->ActiveSelf() || child->IsDestroyed() || !row) continue;
            rows.emplace_back(row->typeLabel->Text(), row->pointLabel->Text());
        }
        return rows;
    }
    bool Continuing(GamePostGameWindow& post) {
        return post.continueButton->ActiveSelf() && !post.skipButton->ActiveSelf();
    }
    const std::vector<PointEntry> entries{
        {ScoreType::Correct, 100}, {ScoreType::Incorrect, -250}, {ScoreType::LifelineUsed, 1200}};
    const std::vector<std::pair<std::string, std::string>> finalRows{
        {"Correct", "+ 100 PTS"}, {"Incorrect", "-250 PTS"}, {"Lifeline Used", "+ 1,200 PTS"}};
};

TEST_F(PostGameTest, ThePointListShowsOneEntryAfterTheOtherCountingToItsPoints) {
    auto& post = Open(entries, 0, 0, 0);
    scene->Run(0.125);
    ASSERT_EQ(Rows(post).size(), 1u);
    EXPECT_FALSE(Continuing(post));
    scene->Run(0.5);  // the row has grown in; its count is under way, with the counting sound
    EXPECT_TRUE(IsPlaying("count_loop"));

    for (int i = 0; i < 80 && !Continuing(post); ++i) scene->Run(0.125);
    EXPECT_EQ(Rows(post), finalRows);
    EXPECT_TRUE(Continuing(post));
    EXPECT_FALSE(IsPlaying("count_loop"));
}

TEST_F(PostGameTest, SkippingShowsEveryEntryAtOnceAndNoRowAnimatesAfterIt) {
    auto& post = Open(entries, 0, 0, 0);
    scene->Run(0.25);
    EXPECT_EQ(Press(), "");
    scene->Run(0.125);
    EXPECT_EQ(Rows(post), finalRows);
    EXPECT_TRUE(Continuing(post));
    scene->Run(10);
    EXPECT_EQ(Rows(post), finalRows);
}

TEST_F(PostGameTest, AnEmptyListGoesStraightToContinue) {
    auto& post = Open({}, 0, 0, 0);
    EXPECT_TRUE(Continuing(post));
    EXPECT_TRUE(Rows(post).empty());
    EXPECT_TRUE(log.Mentions("Rendering 0 Point Entries!"));
}

TEST_F(PostGameTest, TheRewardsAreCreditedOnceWhetherTheCountersFinishOrAreSkipped) {
    // When the action button is pressed in the reward phase: never, right away, or after the logic
    // counter has finished and credited its gain.
    enum class SkipAt { Never, Start, AfterLogic };
    for (const SkipAt skip : {SkipAt::Never, SkipAt::Start, SkipAt::AfterLogic}) {
        SCOPED_TRACE(static_cast<int>(skip));
        const auto profile = LoadLocalProfile({{"logic", 1000}, {"gems", 50}, {"exp", 30}});
        auto& post = Open(entries, 820, 35, 60);
        EXPECT_EQ(Press(), "");  // skip the list
        EXPECT_EQ(Press(), "");  // on to the rewards
        RunUntil(post, Phase::Rewards);
        EXPECT_EQ(profile->logic, 1000);

        if (skip == SkipAt::Start) {
            EXPECT_EQ(Press(), "");
        }
        if (skip == SkipAt::AfterLogic) {
            for (int i = 0; i < 80 && profile->logic == 1000; ++i) scene->Run(0.125);
            ASSERT_EQ(profile->logic, 1820);
            EXPECT_EQ(profile->gems, 50);
            EXPECT_EQ(Press(), "");
        }
        RunUntil(post, Phase::Done);
        scene->Run(5);
        EXPECT_EQ(profile->logic, 1820);
        EXPECT_EQ(profile->gems, 85);
        EXPECT_EQ(profile->exp, 90);
        EXPECT_EQ(post.logicReward->valueLabel->Text(), "+ 820");
        EXPECT_EQ(post.gemReward->valueLabel->Text(), "+ 35");
        EXPECT_EQ(post.expReward->valueLabel->Text(), "+ 60");
        EXPECT_TRUE(Continuing(post));
    }
}

TEST_F(PostGameTest, TheLastPressLeadsBackToTheMainMenu) {
    auto& post = Open({}, 0, 0, 0);
    EXPECT_EQ(Press(), "");
    RunUntil(post, Phase::Rewards);
    EXPECT_EQ(Press(), "");
    ASSERT_EQ(post.CurrentPhase(), Phase::Done);
    EXPECT_EQ(Press(), "");
    scene->Run(5);
    EXPECT_TRUE(scene->Manager().GetWindow("MainMenu")->Active());
    EXPECT_FALSE(post.Active());
}

TEST_F(PostGameTest, TheExperienceCounterFollowsTheRunningTotalOnTheLevelBar) {
    // Each post-game starts the bar from the player's experience of the moment.
    LoadLocalProfile({{"exp", 350}});
    Open({}, 0, 0, 0);
    LoadLocalProfile({{"exp", 150}});
    auto& post = Open({}, 0, 0, 40);
    auto& exp = *post.expReward;
    EXPECT_EQ(exp.expLabel->Text(), "150 / 200");
    // Level 1 runs from 0 to 200 experience, level 2 from 200 to 500.
    const struct {
        float total;
        const char* level;
        const char* text;
        float fill;
    } shown[] = {
        {150, "1", "150 / 200", 0.75f}, {200, "2", "200 / 500", 0.0f}, {350, "2", "350 / 500", 0.5f}};
    for (const auto& s : shown) {
        exp.Render(s.total);
        EXPECT_EQ(exp.levelLabel->Text(), s.level);
        EXPECT_EQ(exp.expLabel->Text(), s.text);
        EXPECT_FLOAT_EQ(exp.expFill->FillAmount(), s.fill);
    }
    exp.OnValueChanged(40);
    EXPECT_EQ(exp.expLabel->Text(), "190 / 200");
}

TEST_F(PostGameTest, ReachingExactlyTheNextLevelOpensTheLevelUpWithItsRewards) {
    // Level 2 begins at 200 experience.
    for (const std::int32_t gained : {199, 200}) {
        SCOPED_TRACE(gained);
        scene->Manager().ToggleWindow("LevelUp", false, Quarvel::UI::DisableMode::None, false, 0.1f);
        scene->Run(0.25);
        log.Clear();
        LoadLocalProfile({{"exp", 0}});
        auto& post = Open({}, 0, 0, gained, {{LevelRewardType::Gem, 10}, {LevelRewardType::Ticket, 1}});
        EXPECT_EQ(Press(), "");
        RunUntil(post, Phase::Rewards);
        EXPECT_EQ(Press(), "");
        scene->Run(1);
        const bool leveled = gained == 200;
        EXPECT_EQ(log.Count("Leveled Up!"), leveled ? 1 : 0);
        auto* window = scene->Manager().GetWindow("LevelUp");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Active(), leveled);
        if (leveled) {
            EXPECT_EQ(scene->driver.Text("LevelUp/Panel/Badge/Level"), "2");
            EXPECT_TRUE(log.Mentions("Rewards: 2"));
            // Its button closes it, over the post-game that stays; a second tap while it fades out
            // does not bring it back to start its fade again.
            EXPECT_EQ(scene->driver.Click("LevelUp/Panel/Close"), "");
            scene->Run(0.25);
            EXPECT_NE(scene->driver.Click("LevelUp/Panel/Close"), "");
            scene->Run(0.35);
            EXPECT_FALSE(window->Active());
            EXPECT_TRUE(post.Active());
        }
    }
}

TEST_F(PostGameTest, ALevelUpListsExactlyItsOwnRewardsAndAnUnknownKindKeepsTheTemplatesIcon) {
    auto& levelUp = Screen<LevelUpWindow>("LevelUp");
    levelUp.Render(3,
                   {{LevelRewardType::Gem, 10}, {LevelRewardType::Logic, 100}, {LevelRewardType::Survey, 1}});
    levelUp.Render(4, {{LevelRewardType::Retries, 2}, {LevelRewardType::Unknown, 5}});
    scene->Run(0.125);

    std::vector<RewardComponent*> shown;
    for (const auto& child : levelUp.rewardParent->Children()) {
        if (child->ActiveSelf() && !child->IsDestroyed())
            shown.push_back(child->GetComponent<RewardComponent>());
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(levelUp.levelLabel->Text(), "4");
    EXPECT_EQ(shown[0]->amountLabel->Text(), "x2");
    EXPECT_TRUE(shown[0]->retryIcon->ActiveSelf());
    EXPECT_FALSE(shown[0]->unknownIcon->ActiveSelf());
    EXPECT_EQ(shown[1]->amountLabel->Text(), "x5");
    EXPECT_TRUE(shown[1]->unknownIcon->ActiveSelf());
    EXPECT_FALSE(shown[1]->gemIcon->ActiveSelf());
}

}  // namespace
