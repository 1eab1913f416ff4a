// The match's use of the loading screen: every caller waiting for one opening is answered by it.
#include "MatchFixture.h"

#include "match/LoadingCover.h"

namespace {

class Cover : public Testing::MatchFixture {};

TEST_F(Cover, TwoChangesThatMeetAreBothAnsweredOnceAndAReopeningDropsAPendingClose) {
    int first = 0;
    int second = 0;
    LoadingCover::Cover([&] { ++first; });
    Frames(0.1);
    LoadingCover::Cover([&] { ++second; });  // restarts the screen's entry, which answers only its latest
    Frames(5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(driver.IsVisible("Loading"));

    int closed = 0;
    int covered = 0;
    LoadingCover::Uncover([&] { ++closed; });
    Frames(0.1);
    LoadingCover::Cover([&] { ++covered; });
    Frames(5);
    EXPECT_EQ(closed, 0) << "the screen is covered again: what was to follow the closing is dropped";
    EXPECT_EQ(covered, 1);
    LoadingCover::Uncover([&] { ++closed; });
    Frames(5);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(driver.IsVisible("Loading"));
}

TEST_F(Cover, ARoundHeldBackByAnOvertakenOpeningDoesNotReplaceALaterOne) {
    StartBattle();
    Push("game/question", Question(70, Now() + 60000), 0.1);
    // Another screen opens the loading screen itself: the round's wait for it is overtaken.
    Quarvel::UI::UIManager::Instance().ToggleWindow("Loading", true, Quarvel::UI::DisableMode::None, false,
                                                    3);
    Frames(5);
    auto later = Question(71, Now() + 60000, 2);
    later["category"]["title_en"] = "History";
    Push("game/question", later, 0.1);
    bool sawOld = false;
    bool sawNew = false;
    for (int i = 0; i < 300; ++i) {
        Frames(0.05);
        const auto text = driver.Text("GameSelect/Panel/TextGroup/Text").value_or("");
        sawOld = sawOld || text == "Science";
        sawNew = sawNew || text == "History";
    }
    EXPECT_TRUE(sawNew);
    EXPECT_FALSE(sawOld) << "the held-back round stays held back";
    EXPECT_EQ(Match().question->id, 71);
}

}  // namespace
