// The question screen: the countdown to the server's deadline and its time-out, answering and the
// marking of right and wrong, the other players' answers, the running score, the versus strip, and
// leaving the match.
#include "MatchScreenFixture.h"

#include "http/TestPicture.h"
#include "match/screens/PlayerObject.h"
#include "match/screens/VersusModeWindow.h"
#include "platform/ui/OpacityGroup.h"

#include <set>

using namespace std::chrono_literals;
using Testing::MatchScreenFixture;

namespace {

// Checks the question screen by playing it against a clock the tests move by hand. A test puts a
// question up with Show, or sets up the players directly for the versus strip, then advances the
// clock, runs frames or taps through the scene driver, and reads the result from the screen's own
// fields. What the screen tells its caller gathers in the shared reports list, as pairs of an
// answer id and a flag. Frames have to run after the clock moves and before the checks, since the
// screen's timer and animations progress there.
class QuestionScreenTest : public MatchScreenFixture {
  protected:
    std::string Shown(std::string_view path) { return scene->driver.Text(path).value_or("<none>"); }
    static constexpr const char* Timer = "BattleQuestion/Column/Timer/Seconds/Text";
    static constexpr const char* Answers = "BattleQuestion/Column/Question/TextQuestion/Answers/";
};

TEST_F(QuestionScreenTest, TheCountdownShowsZeroForTheLastSecondAndTimesOutOnceASecondAfterTheDeadline) {
    auto& screen = Show(FourAnswers(), 10'000);  // half a second of it went on the pop-in
    struct Step {
        std::int64_t untilDueMs;  // time left when the frame runs
        const char* text;
        bool warning;
        std::size_t reports;
    };
    // The label rounds down to whole seconds: 5'500 ms shows "5" and 999 ms already shows "0". It
    // stays at "0" past the deadline, and the time-out comes a full second late, at -1'000, not at
    // 0. The last step, at -5'000, shows that it isn't reported again.
    const Step steps[] = {
        {8'000, "8", false, 0}, {5'500, "5", true, 0}, {1'000, "1", true, 0},  {999, "0", true, 0},
        {0, "0", true, 0},      {-999, "0", true, 0},  {-1'000, "0", true, 1}, {-5'000, "0", true, 1},
    };
    const auto* fill = screen.timerFill.Get();
    ASSERT_NE(fill, nullptr);
    for (const auto& step : steps) {
        const std::int64_t now = Platform::Time::Instance().UnixMillis();
        // The step is worked out from the current time, so nothing adds up between rows: with
        // 9'500 ms left after the pop-in, the first row advances 1'500 ms and the next 2'500 ms.
        // The rows must therefore run from more time left to less, or the clock would have to go
        // back.
        scene->time->Advance(std::chrono::milliseconds(screen.end - now - step.untilDueMs));
        scene->loop.RunFrame(0);
        SCOPED_TRACE(step.untilDueMs);
        EXPECT_EQ(Shown(Timer), step.text);
        EXPECT_EQ(fill->GetColor() == screen.timerWarningColor, step.warning);
        EXPECT_EQ(reports.size(), step.reports);
    }
    // A time-out is reported with -1 in place of an answer id.
    EXPECT_EQ(reports, (std::vector<Report>{{-1, false}}));
    EXPECT_EQ(log.Count("Time ran out!"), 1);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.0f);

    // The time-out blocks nothing by itself; a late tap marks the answer but reports nothing more.
    EXPECT_EQ(scene->driver.Click(std::string(Answers) + "AnswerA"), "");
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(QuestionScreenTest, TheBarDrainsFromTheOpeningToTheDeadlineAndWarnsOncePerQuestion) {
    auto& screen = Show(FourAnswers(), 20'000);
    // Half-way is taken from the screen's own opened and end, not from the 20'000 passed in, so
    // time spent while the screen popped in can't shift the expected half.
    const std::int64_t span = screen.end - screen.opened;
    scene->time->Advance(
        std::chrono::milliseconds(screen.opened + span / 2 - Platform::Time::Instance().UnixMillis()));
    scene->loop.RunFrame(0);
    EXPECT_NEAR(screen.timerFill->FillAmount(), 0.5f, 0.01f);
    EXPECT_FALSE(IsPlaying("time_prompt"));

    scene->time->Advance(
        std::chrono::milliseconds(screen.end - 5'000 - Platform::Time::Instance().UnixMillis()));
    scene->loop.RunFrame(0);
    EXPECT_TRUE(IsPlaying("time_prompt"));
    // One second lets the prompt finish. About four seconds are then left, still inside the
    // warning, so a prompt started on each frame would be heard here.
    scene->Run(1);
    EXPECT_FALSE(IsPlaying("time_prompt"));  // once, not every frame of the warning

    // A question that follows on the open screen (time trial, refresh) starts with a full bar and
    // warns again.
    screen.Render(FourAnswers(2), Platform::Time::Instance().UnixMillis() + 10'000, "Round 3", Recorder());
    scene->loop.RunFrame(0);
    EXPECT_NEAR(screen.timerFill->FillAmount(), 1.0f, 0.01f);
    EXPECT_EQ(screen.timerFill->GetColor(), screen.timerDefaultColor);
    // 5'500 of the new 10'000 ms pass, which leaves 4'500 and puts the second question inside its
    // own warning.
    scene->time->Advance(std::chrono::milliseconds(5'500));
    scene->loop.RunFrame(0);
    EXPECT_TRUE(IsPlaying("time_prompt"));
}

TEST_F(QuestionScreenTest, ATapMarksTheAnswerReportsItOnceAndBlocksEveryAnswer) {
    struct Case {
        const char* tapped;
        bool right;
        const char* sound;
    };
    for (const Case& c : {Case{"Jupiter", true, "ding"}, Case{"Mars", false, "buzz"}}) {
        SCOPED_TRACE(c.tapped);
        // The list belongs to the fixture and outlives each Show, so the first case's report has
        // to go before the second is counted.
        reports.clear();
        auto& screen = Show(FourAnswers());
        // Answers are looked up by name because their order is random. In the first case tapped
        // and correct are the same item, in the second they differ.
        QuestionAnswer* tapped = Item(screen, c.tapped);
        QuestionAnswer* correct = Item(screen, "Jupiter");
        ASSERT_TRUE(tapped && correct);

        // The tap goes by the name of the node, which depends on the position the answer landed
        // in, not on its text.
        EXPECT_EQ(scene->driver.Click(std::string(Answers) + tapped->GetNode().Name()), "");
        EXPECT_EQ(reports, (std::vector<Report>{{tapped->Answer()->id, false}}));
        EXPECT_TRUE(IsPlaying(c.sound));
        EXPECT_EQ(tapped->background->GetColor(),
                  c.right ? tapped->correctBackground : tapped->wrongBackground);
        EXPECT_EQ(tapped->wrongMark->ActiveSelf(), !c.right);
        // The right answer is shown as right whichever was tapped, with a tick, and grows.
        EXPECT_EQ(correct->background->GetColor(), correct->correctBackground);
        EXPECT_TRUE(correct->correctMark->ActiveSelf());
        // The growth is animated, so the final scale can be compared only after it has had time to
        // end.
        scene->Run(1);
        EXPECT_FLOAT_EQ(correct->GetNode().Scale().x, screen.correctScale.x);

        // Every answer is blocked: taps on any of them report nothing more.
        for (const auto& item : screen.answerItems) item->button->onClick.Invoke();
        EXPECT_EQ(reports.size(), 1u);
        // With the countdown stopped, no time-out can follow an answer that was already given.
        EXPECT_FALSE(screen.timerActive);
    }
}

TEST_F(QuestionScreenTest, AnswersComeInRandomOrderLetteredAToD) {
    std::set<std::string> firsts;
    // One order proves nothing about chance, so the question is shown 24 times and at least two
    // different answers must have come first. If each of the four is equally likely to lead, the
    // same one leading all 24 times has a chance of 1 in 4 to the power of 23. The letters go by
    // position: index 0 is A and index 3 is D, whichever answer stands there.
    for (int i = 0; i < 24; ++i) {
        auto& screen = Show(FourAnswers());
        ASSERT_EQ(screen.answerItems.size(), 4u);
        std::set<std::string> shown;
        for (std::size_t n = 0; n < 4; ++n) {
            auto* item = screen.answerItems[n].Get();
            EXPECT_EQ(item->letterLabel->Text(), std::string(1, static_cast<char>('A' + n)));
            shown.insert(item->Answer()->name);
        }
        // Four distinct names in four places mean that the shuffle neither dropped an answer nor
        // repeated one.
        EXPECT_EQ(shown.size(), 4u);
        firsts.insert(screen.answerItems[0]->Answer()->name);
    }
    EXPECT_GT(firsts.size(), 1u);
}

TEST_F(QuestionScreenTest, OtherPlayersAnswersStayHiddenUntilTheLocalPlayerAnswersAndOverflowIntoACounter) {
    auto& screen = Show(FourAnswers());
    QuestionAnswer* mars = Item(screen, "Mars");
    ASSERT_TRUE(mars);
    // These three are added while the row is still hidden. They take up avatar places all the
    // same, which the counts below rely on.
    for (int i = 0; i < 3; ++i) mars->AddBot(nullptr, 0);
    EXPECT_FALSE(mars->teamParent->ActiveInHierarchy());

    // Answering on one item reveals the rows of the others too, which is why Venus is checked as
    // well as Mars.
    mars->Submit(false);
    EXPECT_TRUE(mars->teamParent->ActiveInHierarchy());
    EXPECT_TRUE(Item(screen, "Venus")->teamParent->ActiveInHierarchy());

    // The row holds the counter and four avatars; each answer after that only raises the counter.
    const struct {
        int added;
        const char* counter;
    } steps[] = {{1, nullptr}, {1, "1"}, {96, "97"}, {1, "98"}, {1, "99+"}, {5, "99+"}};
    // Three avatars are there already, so the first step fills the fourth place and shows no
    // counter. The next answer overflows and gives "1", 96 more give "97", and one more "98". From
    // 99 on the text is "99+" and no longer changes.
    auto* counter = mars->answerCount.Get();
    for (const auto& step : steps) {
        for (int i = 0; i < step.added; ++i) mars->AddBot(nullptr, 10);
        SCOPED_TRACE(step.counter ? step.counter : "no counter");
        EXPECT_EQ(counter->GetNode().ActiveSelf(), step.counter != nullptr);
        // Five children at every step: four avatars and the counter, whose node stays in the row
        // even while it is inactive.
        EXPECT_EQ(mars->teamParent->ChildCount(), 5u);
        if (step.counter) {
            EXPECT_EQ(counter->countLabel->Text(), step.counter);
            EXPECT_EQ(mars->teamParent->Children().back().get(), &counter->GetNode());
        }
    }
    // A bot has no picture: its marker shows.
    auto* first = mars->teamParent->Child(0).GetComponent<TeamAnswer>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->botMarker->ActiveSelf());
}

TEST_F(QuestionScreenTest, TheScoreNeverGoesBelowZeroAndTheEffectShowsTheSignedPoints) {
    auto& screen = Show(FourAnswers());
    auto* effect = screen.scoreEffectLabel.Get();
    // The loss is cut off at zero and not carried over: 100 - 250 shows "0", and the later 1500
    // then gives "1,500", not "1,350". The effect still shows the full "-250". Zero points count
    // as a gain, with a plus sign and the colours of a right answer.
    const struct {
        std::int32_t points;
        const char* score;
        const char* effect;
        bool loss;
    } steps[] = {{100, "100", "+100", false},
                 {-250, "0", "-250", true},
                 {0, "0", "+0", false},
                 {1500, "1,500", "+1,500", false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.points);
        screen.IncrementScore(step.points);
        EXPECT_EQ(screen.scoreLabel->Text(), step.score);
        EXPECT_EQ(effect->Text(), step.effect);
        // Each change has to start the effect from its starting position again, though the
        // previous step left it elsewhere.
        EXPECT_EQ(effect->GetNode().AnchoredPosition(), screen.effectStartingPosition);
        scene->Run(screen.animationTime);
        EXPECT_EQ(effect->GetColor(), step.loss ? screen.incorrectTargetColor : screen.correctTargetColor);
        EXPECT_EQ(effect->GetNode().AnchoredPosition(), screen.targetPosition);
        // This covers the hold and the way back to the starting colour, with a quarter second to
        // spare, so the next step begins with the effect at rest.
        scene->Run(screen.animationTime + screen.animationHoldTime + 0.25);
        EXPECT_EQ(effect->GetColor(),
                  step.loss ? screen.incorrectStartingColor : screen.correctStartingColor);
    }
    screen.ClearScore();
    EXPECT_EQ(screen.scoreLabel->Text(), "0");
}

TEST_F(QuestionScreenTest, APictureQuestionShowsAPlaceholderUntilItsPictureArrivesAndKeepsItOnFailure) {
    for (const bool arrives : {true, false}) {
        SCOPED_TRACE(arrives);
        // The two runs use different question ids, and so different picture addresses; the picture
        // that arrived for 5 can't stand in for the one that fails for 6.
        auto& screen = Show(Question({{"Jupiter", true}, {"Mars", false}}, arrives ? 5 : 6, true));
        EXPECT_TRUE(screen.imageQuestionGroup->ActiveSelf());
        EXPECT_FALSE(screen.textQuestionGroup->ActiveSelf());
        EXPECT_EQ(screen.answerItems[0]->GetNode().Parent(), screen.imageAnswerParent.Get());
        EXPECT_TRUE(screen.imagePlaceholder->ActiveSelf());
        ASSERT_FALSE(https->requests.empty());
        // Requests pile up over both runs, so the newest one is this question's.
        const std::size_t last = https->requests.size() - 1;
        EXPECT_NE(
            https->requests[last].request.url.find("/image/question/" + std::to_string(arrives ? 5 : 6)),
            std::string::npos);
        if (arrives) {
            https->Succeed(last, Testing::TestPng(4, 4));
        } else {
            https->Fail(last, "HTTP 404");
        }
        Drain();
        scene->Run(0.25);
        EXPECT_EQ(screen.imagePlaceholder->ActiveSelf(), !arrives);
        EXPECT_EQ(screen.questionImage->GetNode().ActiveSelf(), arrives);
    }
}

TEST_F(QuestionScreenTest, WithTwoAnswersTheReduceButtonIsOffAndReduceHidesNothing) {
    auto& screen = Show(Question({{"Yes", true}, {"No", false}}));
    EXPECT_FALSE(screen.reduceLifelineButton->IsInteractable());
    EXPECT_TRUE(screen.surveyLifelineButton->IsInteractable());
    // Reduce is called directly, past the disabled button, so the method itself has to refuse when
    // only two answers are left.
    screen.Reduce();
    scene->Run(1);
    for (const auto& item : screen.answerItems) EXPECT_TRUE(item->button->IsInteractable());
}

TEST_F(QuestionScreenTest, ReduceHidesAllButTwoAnswersAndNeverTheRightOne) {
    for (const std::size_t count : {3u, 4u}) {
        // The runs are repeated because a single random order could spare the right answer by
        // luck.
        for (int run = 0; run < 8; ++run) {
            std::vector<std::pair<std::string, bool>> answers{{"Right", true}, {"W1", false}, {"W2", false}};
            if (count == 4) answers.push_back({"W3", false});
            auto& screen = Show(Question(answers));
            screen.Reduce();
            scene->Run(0.75);
            std::size_t hidden = 0;
            for (const auto& item : screen.answerItems) {
                // A hidden answer stays in answerItems; it is only disabled and faded to nothing,
                // so code that walks the list still meets it.
                const bool gone = !item->button->IsInteractable();
                hidden += gone;
                if (gone) {
                    EXPECT_FLOAT_EQ(item->GetNode().GetComponent<Platform::OpacityGroup>()->Alpha(), 0.0f);
                }
                if (item->Answer()->correctAnswer) {
                    EXPECT_FALSE(gone);
                }
            }
            // Two answers must remain, so one of three is hidden and two of four.
            EXPECT_EQ(hidden, count - 2);
        }
    }
}

TEST_F(QuestionScreenTest, TheVersusStripPutsTheLocalPlayerFirstAndScoresBotsAndPeopleByTheirOwnIds) {
    auto& game = Trivia::GameManager::Instance();
    game.gameMode = GameMode::Versus;
    game.players = {{Role::Player, 1'000'000'001, "Robo", true, true},
                    {Role::Player, 8, "Bea", true, false},
                    {Role::Player, LocalId, "Ada", true, false},
                    // a bot whose id happens to be a person's: only bot scores reach it
                    {Role::Player, 8, "Twin", true, true}};
    auto& versus = Screen<VersusModeWindow>(GameQuestionWindow::VersusId);
    versus.Clear();
    // Profile requests may have been sent before this point, so only the increase counts.
    const std::size_t loadsBefore = SentOfType("account/load").size();
    versus.RenderPlayers();
    // The bots' entries and the cached local player's come at once; Bea's waits for her profile.
    ASSERT_EQ(SentOfType("account/load").size(), loadsBefore + 1);
    Reply("account/loaded", {{"id", 8}, {"name", "Bea"}, {"exp", 10}});
    std::vector<std::string> names;
    for (const auto& entry : versus.playerObjects) names.push_back(entry->playerName->Text());
    // Ada leads although she is third in the list. The bots keep their order, and Bea comes last
    // because her entry was made only when her profile arrived.
    EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Robo", "Twin", "Bea"}));

    // Id 8 belongs to both Bea and the bot Twin, and the last argument tells them apart: 300 goes
    // to Bea, 50 to Twin. Robo's -20 stops at zero, which gives 100, 0, 50, 300 in the order of
    // the strip.
    versus.IncrementPlayerScore(8, 300, false);
    versus.IncrementPlayerScore(8, 50, true);
    versus.IncrementPlayerScore(1'000'000'001, -20, true);
    versus.IncrementPlayerScore(LocalId, 100, false);
    std::vector<std::int32_t> scores;
    for (const auto& entry : versus.playerObjects) scores.push_back(entry->score);
    EXPECT_EQ(scores, (std::vector<std::int32_t>{100, 0, 50, 300}));

    // A new match's strip does not take entries of profiles asked for by the old one.
    versus.Clear();
    game.players = {{Role::Player, 9, "Cy", true, false}};
    versus.RenderPlayers();
    // Cy's profile is still on its way when the strip is cleared, so the reply below comes too
    // late to add him.
    versus.Clear();
    Reply("account/loaded", {{"id", 9}, {"name", "Cy"}});
    scene->Run(0.125);
    EXPECT_TRUE(versus.playerObjects.empty());
}

TEST_F(QuestionScreenTest, LeavingAsksFirstAndThenLeavesWhateverTheServerSays) {
    Show(FourAnswers());
    EXPECT_EQ(scene->driver.Click("BattleQuestion/Column/TopBar/Leave"), "");
    scene->Run(0.75);
    EXPECT_EQ(scene->driver.Text("Message/Panel/Header"), "Leave Game?");
    EXPECT_EQ(scene->driver.Click("Message/Panel/Buttons/No"), "");
    scene->Run(0.75);
    // Answering No must leave both sides alone: nothing is sent and the game goes on.
    EXPECT_TRUE(SentOfType("game/leave").empty());
    EXPECT_TRUE(Trivia::GameManager::Instance().HasGame());

    EXPECT_EQ(scene->driver.Click("BattleQuestion/Column/TopBar/Leave"), "");
    scene->Run(0.75);
    EXPECT_EQ(scene->driver.Click("Message/Panel/Buttons/Yes"), "");
    const auto leave = SentOfType("game/leave");
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0]["data"], nlohmann::json({{"game", GameId}}));
    // The server refuses the request, yet the game is dropped locally, so a player can't get stuck
    // in a match the server no longer knows.
    ReplyError("game/invalid", leave[0]);
    EXPECT_FALSE(Trivia::GameManager::Instance().HasGame());
    scene->Run(5);
    EXPECT_TRUE(scene->Manager().GetWindow("MainMenu")->Active());
}

}  // namespace
