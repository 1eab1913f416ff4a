// Lifelines: stock or price, what a use asks the server, and the effect of its answer on the question:
// two wrong answers gone, the survey's poll and counts, the right answer submitted, a new question;
// and the 100 points every use scores.
#include "MatchScreenFixture.h"

#include "match/screens/LifelineObject.h"
#include "match/screens/VersusModeWindow.h"
#include "shell/UIManager.h"

#include <set>

using namespace std::chrono_literals;
using Testing::MatchScreenFixture;

namespace {

// The tests follow one pattern: load a profile, show a question, press a lifeline, then play the
// server's part with Used or a direct reply, and read the effect from the screen, the profile and
// the game manager.
class LifelineTest : public MatchScreenFixture {
  protected:
    // The enum value is used as the index into Lifelines(), so that list has to keep the order of
    // the enum. An index past its end throws from at().
    LifelineObject& Lifeline(GameQuestionWindow& screen, LifelineType type) {
        auto* lifeline = screen.Lifelines().at(static_cast<std::size_t>(type));
        EXPECT_NE(lifeline, nullptr);
        return *lifeline;
    }
    // Presses the lifeline's button through the UI.
    std::string Press(LifelineObject& lifeline) {
        // The path is fixed to the battle screen. A test on the versus screen has to click by its
        // own path, as the refresh test does. An empty result means the click went through.
        const std::string path = "BattleQuestion/Column/Lifelines/" + lifeline.GetNode().Name();
        return scene->driver.Click(path);
    }
    // The server's "lifeline/used" for the last use, with these balances and stock.
    void Used(const nlohmann::json& data) {
        // The reply is tied to the newest use by its request id, so survey polls or other frames
        // sent since then do not matter. With no use sent, the assertion leaves this helper only,
        // not the calling test.
        const auto uses = SentOfType("lifeline/use");
        ASSERT_FALSE(uses.empty());
        Reply("lifeline/used", data, uses.back());
    }
    // Adds up the logged entries rather than reading the score, so a use that raised the score
    // without logging an entry would be noticed. The fixture empties the list before each test.
    std::int32_t LifelinePoints() const {
        std::int32_t sum = 0;
        for (const auto& entry : Trivia::GameManager::Instance().pointEntries) {
            if (entry.scoreType == ScoreType::LifelineUsed) sum += entry.points;
        }
        return sum;
    }
};

TEST_F(LifelineTest, AHeldLifelineShowsItsStockAndAnEmptyOneItsPrice) {
    auto& screen = Show(FourAnswers());
    auto& reduce = Lifeline(screen, LifelineType::Reduce);
    EXPECT_TRUE(reduce.buyGroup->ActiveSelf());
    EXPECT_FALSE(reduce.quantityGroup->ActiveSelf());
    EXPECT_EQ(reduce.costLabel->Text(), "30");

    LoadLocalProfile({{"reduces", 3}});
    // The button is redrawn by hand, as the test changes the profile behind an already rendered
    // question.
    reduce.Render();
    EXPECT_FALSE(reduce.buyGroup->ActiveSelf());
    EXPECT_TRUE(reduce.quantityGroup->ActiveSelf());
    EXPECT_EQ(reduce.quantityLabel->Text(), "3");
}

// With none held and too little to pay, nothing goes out: "cant_afford" plays and the boosters store
// opens over the question.
TEST_F(LifelineTest, AUseIsAskedForWhenHeldOrAffordableAndOtherwiseOpensTheBoostersStore) {
    // The price is 30 gems, so 29 falls just short and 30 is just enough. With one in stock even 0
    // gems will do. Logic is plentiful in every case, so the refusal at 29 gems also shows that
    // logic does not pay for it.
    const struct {
        int stock;
        int gems;
        bool sent;
    } cases[] = {{0, 29, false}, {0, 30, true}, {0, 500, true}, {1, 0, true}, {2, 29, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stock " << c.stock << ", gems " << c.gems);
        LoadLocalProfile({{"reduces", c.stock}, {"gems", c.gems}, {"logic", 10'000}});
        auto& screen = Show(FourAnswers());
        // The socket keeps its sent frames over all cases, so only the growth counts: the second
        // case goes from 0 to 1, the third from 1 to 2.
        const std::size_t before = SentOfType("lifeline/use").size();
        EXPECT_EQ(Press(Lifeline(screen, LifelineType::Reduce)), "");
        const auto uses = SentOfType("lifeline/use");
        EXPECT_EQ(uses.size(), before + (c.sent ? 1 : 0));
        EXPECT_EQ(IsPlaying("cant_afford"), !c.sent);
        scene->Run(0.5);
        EXPECT_EQ(scene->driver.IsVisible("StoreModalBoosters"), !c.sent);
        if (c.sent) {
            // The whole object is compared: the request names the type, 0 for Reduce, and the
            // game, and carries neither price nor stock.
            EXPECT_EQ(uses.back()["data"], nlohmann::json({{"type", 0}, {"game", GameId}}));
        } else {
            // The store has to go before the next case, which presses a button on the question
            // beneath it.
            EXPECT_EQ(scene->driver.Click("StoreModalBoosters/Panel/Close"), "");
        }
        scene->Run(1);
        EXPECT_FALSE(scene->driver.IsVisible("StoreModalBoosters")) << "closed, back on the question";
    }
}

// The boosters store a question opened closes with the question: the verdict that follows a time-out
// is not left under it.
TEST_F(LifelineTest, TheBoostersStoreOfAQuestionClosesWithTheQuestion) {
    LoadLocalProfile({{"reduces", 0}, {"gems", 0}, {"logic", 0}});
    auto& screen = Show(FourAnswers());
    EXPECT_EQ(Press(Lifeline(screen, LifelineType::Reduce)), "");
    scene->Run(0.5);
    ASSERT_TRUE(scene->driver.IsVisible("StoreModalBoosters"));
    // Only the question is told to close. The store has to follow without a call of its own.
    Quarvel::UI::UIManager::Instance().ToggleWindow(&screen, false, Quarvel::UI::DisableMode::None, true, 0);
    scene->Run(1);
    EXPECT_FALSE(scene->driver.IsVisible("StoreModalBoosters"));
}

TEST_F(LifelineTest, ReduceRemovesTwoWrongAnswersAndTakesBalancesAndStockFromTheReply) {
    // The returned pointer is the live record, so the checks below see what the reply changed
    // without loading the profile again.
    const auto profile = LoadLocalProfile({{"reduces", 2}});
    auto& screen = Show(FourAnswers());
    auto& reduce = Lifeline(screen, LifelineType::Reduce);
    Press(reduce);
    // Gems and logic differ from the loaded 200 and 500 although a held lifeline was used. This
    // shows that the reply's balances are taken as they stand, not worked out on the client.
    Used({{"gems", 170}, {"logic", 480}, {"reduces", 1}});

    EXPECT_EQ(profile->gems, 170);
    EXPECT_EQ(profile->logic, 480);
    EXPECT_EQ(profile->reduces, 1);
    EXPECT_EQ(reduce.quantityLabel->Text(), "1");
    // The profile and the stock label are checked before any frame has run, while the two balance
    // labels are given a few frames to catch up.
    scene->Run(0.125);
    EXPECT_EQ(screen.gemLabel->Text(), "170");
    EXPECT_EQ(screen.logicLabel->Text(), "480");
    EXPECT_TRUE(IsPlaying("lifeline_reduce"));
    EXPECT_FALSE(screen.reduceLifelineButton->IsInteractable());
    int choosable = 0;
    // Each interactable button adds 1, so four answers less the two removed leave 2.
    for (const auto& item : screen.answerItems) choosable += item->button->IsInteractable();
    EXPECT_EQ(choosable, 2);
    EXPECT_EQ(screen.Score(), 100);
    EXPECT_EQ(LifelinePoints(), 100);
    EXPECT_EQ(Trivia::GameManager::Instance().gameScore, 100);
}

TEST_F(LifelineTest, ARefusedUseChangesNothing) {
    // With no stock, 30 gems are exactly the price. The request therefore goes out and the refusal
    // comes from the server, not from the client's own check.
    const auto profile = LoadLocalProfile({{"gems", 30}});
    auto& screen = Show(FourAnswers());
    // The refusal arrives once as an ordinary reply and once as an error. The second press relies
    // on the first refusal having left both the gems and the button untouched.
    for (const bool error : {false, true}) {
        Press(Lifeline(screen, LifelineType::Reduce));
        if (error) {
            ReplyError("lifeline/unavailable", SentOfType("lifeline/use").back());
        } else {
            Reply("lifeline/insufficient", nlohmann::json::object(), SentOfType("lifeline/use").back());
        }
    }
    EXPECT_EQ(profile->gems, 30);
    EXPECT_TRUE(screen.reduceLifelineButton->IsInteractable());
    for (const auto& item : screen.answerItems) EXPECT_TRUE(item->button->IsInteractable());
    EXPECT_EQ(screen.Score(), 0);
    EXPECT_TRUE(Trivia::GameManager::Instance().pointEntries.empty());
}

TEST_F(LifelineTest, TheSurveyPollsEverySecondShowsTheCountsAndStopsWhenAnAnswerIsSubmitted) {
    LoadLocalProfile({{"surveys", 1}});
    auto& screen = Show(FourAnswers());
    Press(Lifeline(screen, LifelineType::Survey));
    Used({{"gems", 200}, {"logic", 500}, {"surveys", 0}});
    EXPECT_FALSE(screen.surveyLifelineButton->IsInteractable());

    // The timer's first tick is due at once; its request is sent from the timer's thread.
    scene->time->RunDue();
    auto polls = SentOfType("lifeline/survey");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0]["data"], nlohmann::json({{"game", GameId}}));
    // Counts are matched by answer id: 100 is Jupiter and 101 is Mars. Venus has id 102, is
    // missing from the reply and so shows no count.
    Reply("lifeline/survey", {{"survey", {{{"id", 100}, {"count", 3}}, {{"id", 101}, {"count", 1}}}}},
          polls[0]);
    EXPECT_EQ(Item(screen, "Jupiter")->surveyLabel->Text(), "3");
    EXPECT_TRUE(Item(screen, "Jupiter")->surveyGroup->ActiveSelf());
    EXPECT_EQ(Item(screen, "Mars")->surveyLabel->Text(), "1");
    EXPECT_FALSE(Item(screen, "Venus")->surveyGroup->ActiveSelf());

    // A failed poll is logged and the poll goes on.
    scene->time->Advance(1000ms);
    polls = SentOfType("lifeline/survey");
    ASSERT_EQ(polls.size(), 2u);
    ReplyError("game/invalid", polls[1]);
    EXPECT_TRUE(log.Mentions("Survey Load Error: game/invalid"));
    scene->time->Advance(1000ms);
    ASSERT_EQ(SentOfType("lifeline/survey").size(), 3u);

    Item(screen, "Mars")->Submit(false);
    // Five seconds would bring five more polls if the timer were still running, so an unchanged
    // count of 3 proves that it stopped.
    scene->time->Advance(5000ms);
    EXPECT_EQ(SentOfType("lifeline/survey").size(), 3u);
    EXPECT_FALSE(screen.surveyTimer.Running());
}

TEST_F(LifelineTest, ALateSurveyReplyLandsNowhereOnTheNextQuestion) {
    LoadLocalProfile({{"surveys", 1}});
    auto& screen = Show(FourAnswers());
    Press(Lifeline(screen, LifelineType::Survey));
    Used({{"gems", 200}, {"logic", 500}, {"surveys", 0}});
    scene->time->RunDue();
    // This poll is kept unanswered so that its reply can arrive after the question has changed.
    const auto poll = SentOfType("lifeline/survey").back();

    // The next question reuses the answer ids; the old poll's reply must not mark it.
    Show(FourAnswers(2));
    // Id 100 is Jupiter in both questions, so the id alone cannot tell a stale reply from a
    // current one.
    Reply("lifeline/survey", {{"survey", {{{"id", 100}, {"count", 3}}}}}, poll);
    EXPECT_FALSE(Item(screen, "Jupiter")->surveyGroup->ActiveSelf());
    EXPECT_FALSE(screen.surveyTimer.Running());
}

TEST_F(LifelineTest, TheAnswerLifelineSubmitsTheRightAnswerSilentlyButStillScores) {
    LoadLocalProfile({{"skips", 1}});
    auto& screen = Show(FourAnswers());
    Press(Lifeline(screen, LifelineType::Answer));
    Used({{"gems", 200}, {"logic", 500}, {"skips", 0}});

    // The right answer is reported through the normal answer callback with skipAudio set, which is
    // why the usual "ding" must not be heard below.
    EXPECT_EQ(reports, (std::vector<Report>{{100, true}}));
    EXPECT_FALSE(IsPlaying("ding"));
    EXPECT_TRUE(IsPlaying("lifeline_skip"));
    EXPECT_TRUE(Item(screen, "Jupiter")->correctMark->ActiveSelf());
    EXPECT_EQ(screen.Score(), 100);
    EXPECT_EQ(LifelinePoints(), 100);
}

TEST_F(LifelineTest, RefreshShowsTheNewQuestionWithTheSurveyOffAndScoresOnTheVersusStripToo) {
    auto& game = Trivia::GameManager::Instance();
    // The fixture starts every test in battle mode, so the mode, the player list and the strip are
    // set up here before the question is shown. The strip's card must exist by the time the
    // lifeline's points arrive.
    game.gameMode = GameMode::Versus;
    game.players = {{Role::Player, LocalId, "Ada", true, false}};
    auto& versus = Screen<VersusModeWindow>(GameQuestionWindow::VersusId);
    versus.Clear();
    versus.RenderPlayers();
    // With no refresh in stock, the 100 gems have to cover it.
    const auto profile = LoadLocalProfile({{"retries", 0}, {"gems", 100}});
    Show(FourAnswers(), 10'000, GameQuestionWindow::VersusId);

    const std::string refresh = "VersusQuestion/Column/Lifelines/Refresh";
    EXPECT_EQ(scene->driver.Click(refresh), "");
    // The reply's timer is a point in time in Unix milliseconds, not a duration, and the screen is
    // expected to hold it unchanged as its end.
    const std::int64_t due = Platform::Time::Instance().UnixMillis() + 15'000;
    Used({{"gems", 60},
          {"logic", 500},
          {"retries", 0},
          {"round", 4},
          {"timer", due},
          {"bonus", false},
          {"category", {{"id", 2}, {"title_en", "History"}}},
          {"topic", {{"id", 3}, {"title_en", "Rome"}}},
          {"question", {{"id", 77}, {"content_en", "Who crossed the Rubicon?"}, {"hasImage", 0}}},
          {"answers",
           {{{"id", 1}, {"content_en", "Caesar"}, {"correct", 1}},
            {{"id", 2}, {"content_en", "Nero"}, {"correct", 0}},
            {{"id", 3}, {"content_en", "Cato"}, {"correct", 0}}}}});

    EXPECT_EQ(profile->gems, 60);
    // The test must stop here if there is no question, as the next lines read through the pointer.
    // The screen and the game manager are then required to share the same question object, not
    // equal copies.
    ASSERT_TRUE(game.question);
    EXPECT_EQ(game.question->id, 77);
    EXPECT_EQ(versus.Question(), game.question);
    EXPECT_EQ(versus.end, due);
    EXPECT_EQ(versus.questionNumber->Text(), "Round 4");
    EXPECT_EQ(versus.questionLabel->Text(), "Who crossed the Rubicon?");
    EXPECT_EQ(versus.answerItems.size(), 3u);
    EXPECT_FALSE(versus.surveyLifelineButton->IsInteractable());
    EXPECT_TRUE(versus.reduceLifelineButton->IsInteractable());
    EXPECT_TRUE(versus.refreshLifelineButton->IsInteractable());
    EXPECT_TRUE(IsPlaying("lifeline_refresh"));
    EXPECT_EQ(versus.Score(), 100);
    ASSERT_EQ(versus.playerObjects.size(), 1u);
    // The local player is the only one in the room, so the first card is theirs and must show the
    // same 100 points as the screen.
    EXPECT_EQ(versus.playerObjects[0]->score, 100);
    EXPECT_EQ(LifelinePoints(), 100);

    // The new question's answer goes to the controller for the new question.
    scene->Run(0.5);
    // The first question was shown with the fixture's recorder as its callback, which sends
    // nothing. A "game/answer" frame therefore proves that the refresh replaced the callback along
    // with the question.
    EXPECT_EQ(scene->driver.Click("VersusQuestion/Column/Question/TextQuestion/Answers/AnswerA"), "");
    const auto answers = SentOfType("game/answer");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["data"]["game"], GameId);
    // The test does not assume which answer sits in the first slot. Any of the new ids 1 to 3 will
    // do, while the old ids from 100 up would fail.
    EXPECT_TRUE(std::set<int>({1, 2, 3}).count(answers[0]["data"]["answer"].get<int>()));
}

TEST_F(LifelineTest, ARefreshWhoseQuestionCannotBePlayedKeepsTheQuestionOnScreen) {
    LoadLocalProfile({{"retries", 1}});
    auto& screen = Show(FourAnswers());
    // The question object itself is kept, so the check below compares identity and would notice
    // even an equal replacement.
    const auto shown = screen.Question();
    Press(Lifeline(screen, LifelineType::Refresh));
    // The reply has valid balances but no question and an empty answer list, so there is nothing
    // to put on the screen.
    Used({{"gems", 200},
          {"logic", 500},
          {"retries", 0},
          {"round", 4},
          {"timer", 1},
          {"answers", nlohmann::json::array()}});
    EXPECT_EQ(screen.Question(), shown);
    EXPECT_EQ(screen.answerItems.size(), 4u);
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Refreshed question cannot be played"));
}

}  // namespace
