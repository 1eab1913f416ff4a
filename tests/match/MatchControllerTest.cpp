// The course of a match through the controller: start, pre-game, rounds, scoring and the end.
#include "MatchFixture.h"

#include "match/screens/GameQuestionWindow.h"

#include <ostream>

namespace {

using Testing::MatchFixture;

// Plays the server's side of a match and checks what the controller makes of it. A case usually
// starts a match, pushes a question, lets the round intro run, then submits an answer or a
// time-out and replies to the request that went out; results are read from the controller's public
// state, the visible screens and the sent messages. The controller outlives a single case, so
// leftovers are cleared or deliberately planted where they matter. Later groups add a menu under
// the match and a helper that plays up to the question screen.
class MatchController : public MatchFixture {};

TEST_F(MatchController, AStartJoinsWithThePlayersAndThePreGameIntroductionEndsReady) {
    // Leftovers of an earlier match, planted so that the empty list and the zero score below prove
    // the reset.
    Match().pointEntries = {{ScoreType::Correct, 100}};
    Match().gameScore = 300;
    StartBattle();
    EXPECT_TRUE(driver.IsVisible("QueueFound"));
    EXPECT_EQ(driver.Text("QueueFound/Panel/Mode"), "Battle");
    EXPECT_EQ(Match().GameId(), GameId);
    EXPECT_EQ(Match().gameScore, 0);
    EXPECT_TRUE(Match().pointEntries.empty()) << "the last match's entries go with its start";
    ASSERT_EQ(Match().players.size(), 3u);
    EXPECT_EQ(Match().players[1].name, "Nova");
    EXPECT_TRUE(Match().players[1].bot);
    EXPECT_EQ(Match().players[0].role, Role::Player);
    const auto join = Sent("game/join");
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(join[0]["data"]["game"], GameId);

    // Twelve seconds are enough for the spoken introduction to play out, after which a single
    // "game/ready" is expected.
    Push("game/pregame", {{"game", GameId}}, 12);
    EXPECT_TRUE(driver.IsVisible("GamePreGame"));
    EXPECT_FALSE(driver.IsVisible("QueueFound"));
    EXPECT_EQ(driver.Text("GamePreGame/Mode"), "Battle");
    ASSERT_EQ(Sent("game/ready").size(), 1u) << "the spoken introduction ends with readiness";
    // Sending readiness does not open the offer; it waits for the server's confirmation, which
    // comes with the next reply.
    EXPECT_FALSE(driver.IsVisible("PreGameOffer"));
    Reply("game/ready", {{"type", "game/ready"}, {"data", {{"game", GameId}}}});
    EXPECT_TRUE(log.Mentions("We're ready to play!"));
    EXPECT_TRUE(driver.IsVisible("PreGameOffer"));
}

// A restarted client gets the match and at once the round it is in: the round intro closes the
// match-found notice before it has finished opening, which must not cost the match its members.
TEST_F(MatchController, AStartKeepsItsMembersWhenTheRoundIntroClosesTheNoticeAtOnce) {
    // Just 0.05 s pass after the start, so the notice is still opening when the next window closes
    // it.
    Push("game/started",
         {{"id", GameId},
          {"mode", 2},
          {"players",
           {{{"id", LocalId}, {"handle", "QuizWizard"}, {"bot", false}},
            {{"id", 901}, {"handle", "Nova"}, {"bot", true}}}}},
         0.05);
    // Siblings closes the other windows beside this one, the match-found notice among them, as the
    // real round intro does.
    Quarvel::UI::UIManager::Instance().ToggleWindow("GameSelect", true, Quarvel::UI::DisableMode::Siblings,
                                                    true, 0.5f);
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("QueueFound"));
    ASSERT_EQ(Match().players.size(), 2u);
    EXPECT_EQ(Match().players[1].name, "Nova");
    // The join and its log line must come even though the notice never finished opening; neither
    // may depend on the end of its animation.
    EXPECT_EQ(Sent("game/join").size(), 1u);
    EXPECT_TRUE(log.Mentions("Joining Game 41, Mode: Versus"));
}

// Which modes' introductions end in "game/ready".
struct Introduction {
    const char* name;
    // The number as the server sends it in "game/started".
    int mode;
    bool ready;
};

// GoogleTest finds this overload by the namespace of its argument, so it has to stay beside
// Introduction. Without it a failure would print the struct's raw bytes.
void PrintTo(const Introduction& introduction, std::ostream* out) {
    *out << introduction.name;
}

// The fixture is an ordinary one, so the parameter interface is added as a second base to give
// TEST_P its GetParam.
class PreGameIntroduction : public MatchFixture, public ::testing::WithParamInterface<Introduction> {};

TEST_P(PreGameIntroduction, EndsReadyOnlyForAKnownMode) {
    StartBattle(GetParam().mode);
    Push("game/pregame", {{"game", GameId}}, 12);
    EXPECT_TRUE(driver.IsVisible("GamePreGame"));
    // For mode 7 the screen still opens, but after the same twelve seconds no readiness has gone
    // out.
    EXPECT_EQ(Sent("game/ready").size(), GetParam().ready ? 1u : 0u);
}

// The name becomes part of the test's name, which may hold only letters, digits and underscores
// and must be unique; hence "TimeTrial" without a space.
INSTANTIATE_TEST_SUITE_P(Modes, PreGameIntroduction,
                         ::testing::Values(Introduction{"Battle", 1, true}, Introduction{"Versus", 2, true},
                                           Introduction{"TimeTrial", 3, true},
                                           Introduction{"Category", 4, true},
                                           Introduction{"Unknown", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchController, AReadinessConfirmedAfterTheFirstRoundBeganOpensNoOfferOverIt) {
    StartBattle();
    Push("game/pregame", {{"game", GameId}}, 12);
    ASSERT_EQ(Sent("game/ready").size(), 1u);
    // The round begins between the sent readiness and its confirmation. The late confirmation then
    // finds the pre-game over and must not put the offer on top of the round.
    Push("game/question", Question(70, Now() + 60000), 1);
    Reply("game/ready", {{"type", "game/ready"}, {"data", {{"game", GameId}}}}, 2);
    EXPECT_FALSE(driver.IsVisible("PreGameOffer"));
    EXPECT_FALSE(driver.IsVisible("GamePreGame"));
}

TEST_F(MatchController, TheRoundIntroAnnouncesCategoryThenTopic) {
    StartBattle();
    Push("game/question", Question(70, Now() + 60000), 0.1);
    bool sawCategory = false;
    bool sawTopic = false;
    // The announcements show for a short while, so the screen is sampled in steps of 0.05 s for at
    // most 10 s. The loop ends at the topic, so a category seen at all was seen before it.
    for (int i = 0; i < 200 && !sawTopic; ++i) {
        Frames(0.05);
        const auto header = driver.Text("GameSelect/Panel/Header").value_or("");
        const auto text = driver.Text("GameSelect/Panel/TextGroup/Text").value_or("");
        // Header and text have to match in the same sample; a new header over the old text does
        // not count.
        if (header == "Category" && text == "Science") sawCategory = true;
        if (header == "Topic" && text == "Space") sawTopic = true;
    }
    EXPECT_TRUE(sawCategory);
    EXPECT_TRUE(sawTopic);
    ASSERT_TRUE(Match().question);
    EXPECT_EQ(Match().question->id, 70);
    EXPECT_FALSE(driver.IsVisible("Loading"));
}

TEST_F(MatchController, ACategoryMatchAnnouncesOnlyTheTopic) {
    StartBattle(4);
    Push("game/question", Question(70, Now() + 60000), 0.1);
    bool sawCategory = false;
    bool sawTopic = false;
    for (int i = 0; i < 200 && !sawTopic; ++i) {
        Frames(0.05);
        const auto header = driver.Text("GameSelect/Panel/Header").value_or("");
        // Asks for visibility too, because the label can hold a text while its screen is hidden,
        // and that would count as an announcement.
        sawCategory = sawCategory || (driver.IsVisible("GameSelect") && header == "Category");
        sawTopic = header == "Topic";
    }
    EXPECT_TRUE(sawTopic);
    EXPECT_FALSE(sawCategory) << "the category of a category match is known";
    // The loop stops as soon as the topic appears; the loading screen gets three more seconds to
    // be gone.
    Frames(3);
    EXPECT_FALSE(driver.IsVisible("Loading"));
}

TEST_F(MatchController, TheScoreNeverGoesBelowZeroWhileEveryEntryIsKept) {
    StartBattle();
    // Twelve seconds take the round past its intro, so that answers are accepted.
    Push("game/question", Question(70, Now() + 60000), 12);
    // Submits the first answer of the same question and feeds in the given reply, so a single
    // round can take several scores in a row.
    auto answer = [&](const char* reply) {
        const auto question = Match().question;
        Match().SubmitAnswer(question, &question->answers[0], true);
        Reply("game/answer", nlohmann::json::parse(reply));
    };
    answer(R"({"type": "answer/correct", "data": {"score": 100, "totalScore": 100}})");
    EXPECT_EQ(driver.Text("GameResult/Panel/Type"), "Correct!");
    answer(R"({"type": "answer/correct", "data": {"score": 100, "totalScore": 200}})");
    answer(R"({"error": "answer/incorrect", "data": {"score": -300, "totalScore": 0}})");
    answer(R"({"error": "answer/late"})");
    // The scores add up as 100 + 100 - 300 = -100, while the total stands at 0. The entries keep
    // the full -300, so their sum may differ from the score.
    EXPECT_EQ(Match().gameScore, 0);
    ASSERT_EQ(Match().pointEntries.size(), 3u) << "a reply without a score scores nothing";
    EXPECT_EQ(Match().pointEntries[0].points, 100);
    EXPECT_EQ(Match().pointEntries[1].scoreType, ScoreType::Correct);
    EXPECT_EQ(Match().pointEntries[2].points, -300);
    EXPECT_EQ(Match().pointEntries[2].scoreType, ScoreType::Incorrect);
    // The first answer has the id 1, and that id goes to the server, not its index 0.
    EXPECT_EQ(Sent("game/answer").back()["data"], (nlohmann::json{{"game", GameId}, {"answer", 1}}));

    Push("game/victory",
         {{"score", 500}, {"gems", 2}, {"logic", 30}, {"exp", 60}, {"rewards", {{"gems", 0}}}}, 12);
    // The victory's 500 points become a fourth entry and are added to the score of 0. The match is
    // cleared at the same time, yet score and entries have to remain for the result screens.
    ASSERT_EQ(Match().pointEntries.size(), 4u);
    EXPECT_EQ(Match().pointEntries[3].scoreType, ScoreType::Victory);
    EXPECT_EQ(Match().pointEntries[3].points, 500);
    EXPECT_EQ(Match().gameScore, 500);
    EXPECT_FALSE(Match().HasGame());
    EXPECT_TRUE(driver.IsVisible("GameVictory"));
    EXPECT_EQ(driver.Text("GameVictory/Gains/Logic/Amount"), "+30");
}

// The screen notices a time-out a second after the deadline. Once the server has ended the round (its
// ad break came) it has scored the miss itself: the screen shows the same miss, and no skip goes out
// to be refused.
TEST_F(MatchController, ATimeOutCostsTheProfileAndTheScreenButNotTheMatchScore) {
    for (const bool roundEnded : {false, true}) {
        SCOPED_TRACE(roundEnded ? "after the server ended the round" : "while the round runs");
        // Signs in anew on both passes, so the profile starts from 1000 again and the second
        // deduction is not taken from what the first left.
        auto local = SignIn({{"totalScore", 1000}});
        ASSERT_TRUE(local);
        StartBattle();
        Push("game/question", Question(70, Now() + 60000), 12);
        // The ad break is the sign that the server has closed the round.
        if (roundEnded) Push("game/ad", {{"game", GameId}});
        // Set by hand to a value a deduction would visibly change; at 0 the lower limit would hide
        // it.
        Match().gameScore = 400;
        const std::size_t skipsBefore = Sent("game/skip").size();
        // No answer at all is how a time-out is submitted.
        Match().SubmitAnswer(Match().question, nullptr, false);
        Frames(1);
        // One skip while the round runs, none once it has ended. What the player sees and loses is
        // the same in both passes.
        EXPECT_EQ(Sent("game/skip").size(), skipsBefore + (roundEnded ? 0 : 1));
        // The miss costs the profile 250 points: 1000 becomes 750. The match score stays at 400
        // and gets no entry.
        EXPECT_EQ(local->totalScore, 750);
        EXPECT_EQ(Match().gameScore, 400);
        EXPECT_TRUE(Match().pointEntries.empty());
        EXPECT_EQ(driver.Text("GameResult/Panel/Type"), "Time's Up!");
        EXPECT_TRUE(driver.IsVisible("GameResult/Panel/Revive"));
        EXPECT_EQ(driver.Text("GameResult/Panel/Fact/Text"), "It could hold 1,300 Earths.");
    }
}

TEST_F(MatchController, AnAnswerReplyAfterTheMatchEndedShowsNothing) {
    StartBattle();
    Push("game/question", Question(70, Now() + 60000), 12);
    Match().SubmitAnswer(Match().question, &Match().question->answers[1], true);
    // The match ends while the reply to the answer is still on its way.
    Push("game/finished",
         {{"score", 0}, {"gems", 0}, {"logic", 0}, {"exp", 0}, {"rewards", nlohmann::json::object()}}, 12);
    // Taken at face value, this reply would add an entry of -300 and open a result over the end of
    // the match. It is logged and dropped instead.
    Reply("game/answer", {{"error", "answer/incorrect"}, {"data", {{"score", -300}}}});
    EXPECT_TRUE(log.Mentions("after that match ended; ignored"));
    EXPECT_TRUE(Match().pointEntries.empty());
    EXPECT_FALSE(driver.IsVisible("GameResult"));
}

TEST_F(MatchController, AnAdBreakEndsAtOnceWithoutAnAdvertisementService) {
    StartBattle();
    Push("game/ad", {{"game", GameId}});
    // No answer from an advertisement provider is needed here: the controller reports the break as
    // finished within the frames of the push itself.
    const auto finished = Sent("game/ad/finished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["data"]["game"], GameId);
}

TEST_F(MatchController, OtherPlayersAnswersFetchAProfileOnlyForPeopleAndOnlyForTheCurrentQuestion) {
    // A start of its own, because the case needs a second person, 33, next to the bot 901.
    Push("game/started", {{"id", GameId},
                          {"mode", 1},
                          {"players",
                           {{{"id", LocalId}, {"handle", "QuizWizard"}, {"bot", false}},
                            {{"id", 901}, {"handle", "Nova"}, {"bot", true}},
                            {{"id", 33}, {"handle", "Ada"}, {"bot", false}}}}});
    Push("game/question", Question(70, Now() + 60000), 12);
    Push("game/answer", {{"question", 70}, {"answer", 2}, {"player", 901}, {"score", -300}, {"bot", true}});
    EXPECT_TRUE(Sent("account/load").empty()) << "a bot has no profile";
    // The same person as below, but for question 69 while 70 is running: the question's id
    // decides, before a profile is requested.
    Push("game/answer", {{"question", 69}, {"answer", 2}, {"player", 33}, {"score", 100}, {"bot", false}});
    EXPECT_TRUE(Sent("account/load").empty()) << "an answer to another question is ignored";
    Push("game/answer", {{"question", 70}, {"answer", 1}, {"player", 33}, {"score", 100}, {"bot", false}});
    // The three answers lead to a single request, for the person who answered the current
    // question.
    ASSERT_EQ(Sent("account/load").size(), 1u);
    EXPECT_EQ(Sent("account/load")[0]["data"]["accountId"], 33);
}

TEST_F(MatchController, AKickShowsItsNoticeOnlyWhileAMatchIsSetAndAlwaysClears) {
    Push("game/kicked", {{"game", 5}});
    EXPECT_FALSE(driver.IsVisible("Message"));
    Match().SetGame(8);
    // The button's own active flag is read rather than its visibility, since this case does not
    // open the menu itself.
    auto* returnButton = driver.Find("MainMenu/Body/Stack/Modes/Return");
    ASSERT_TRUE(returnButton);
    EXPECT_TRUE(returnButton->ActiveSelf()) << "the main menu offers the way back into the match";
    // Game 8 was merely set, not started, so the invitation may take its place and bring its own
    // mode along.
    Push("game/invite", {{"gameId", 9}, {"sender", "Ada"}, {"mode", 2}});
    EXPECT_EQ(Match().GameId(), 9) << "an invitation in a lobby replaces the match";
    EXPECT_EQ(Match().gameMode, GameMode::Versus);
    // Names the game of the invitation, which is the current one by now.
    Push("game/kicked", {{"game", 9}});
    EXPECT_EQ(driver.Text("Message/Panel/Header"), "Kicked from Game");
    EXPECT_FALSE(Match().HasGame());
    EXPECT_FALSE(returnButton->ActiveSelf());
}

TEST_F(MatchController, AnInvitationDuringARunningMatchLeavesTheMatchAlone) {
    StartBattle();
    // The same invitation as in the lobby case, but after "game/started": a running match keeps
    // both its id and its mode.
    Push("game/invite", {{"gameId", 9}, {"sender", "Ada"}, {"mode", 2}});
    EXPECT_EQ(Match().GameId(), GameId);
    EXPECT_EQ(Match().gameMode, GameMode::Battle);
}

TEST_F(MatchController, LoadingTheMembersTakesPlayersBotsAndTheOwnRole) {
    Match().ClearGame();  // the controller lives for the process: no match left from a test before
    bool loaded = false;
    // Without a game there is nothing to ask the server for: an error is logged and the callback
    // is not run.
    Match().Load([&] { loaded = true; });
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "We're not in a game!"));
    Match().SetGame(12);
    Match().Load([&] { loaded = true; });
    Reply("game/load", {{"error", "game/invalid"}});
    // Covers both earlier loads, the one without a game and the refused one; the callback belongs
    // to a successful load alone.
    EXPECT_FALSE(loaded);
    Match().Load([&] { loaded = true; });
    // Both people are marked as host here; the own role is taken from the entry with the local id,
    // which comes second.
    Reply("game/load", {{"type", "game/loaded"},
                        {"data",
                         {{"mode", 4},
                          {"category", 6},
                          {"players",
                           {{{"id", 33}, {"handle", "Ada"}, {"host", true}, {"joined", true}},
                            {{"id", LocalId}, {"handle", "QuizWizard"}, {"host", true}, {"joined", false}}}},
                          {"bots", {{{"id", 901}, {"handle", "Nova"}}}}}}});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Match().gameMode, GameMode::Category);
    EXPECT_EQ(Match().categoryId, 6);
    ASSERT_EQ(Match().players.size(), 3u);
    EXPECT_EQ(Match().role, Role::Host);
    // Bots are appended after the people, so the third member is Nova. Her entry has no "joined"
    // field, and she counts as joined all the same.
    EXPECT_TRUE(Match().players[2].bot);
    EXPECT_TRUE(Match().players[2].joined);
}

}  // namespace

namespace {

class MatchEnd : public Testing::MatchFixture {
  public:
    // Opens the menu without disabling other windows, so match screens that are showing stay. The
    // second of frames outlasts both half-second fades.
    void OpenMenu() {
        auto& ui = Quarvel::UI::UIManager::Instance();
        ui.ToggleWindow("MainSafeArea", true, Quarvel::UI::DisableMode::None, false, 0.5f);
        ui.ToggleWindow("MainMenu", true, Quarvel::UI::DisableMode::None, false, 0.5f);
        Frames(1);
    }
    // The body of a message that ends the match. The rewards are an explicit empty object, because
    // bare braces would become null in this JSON library.
    static nlohmann::json Results() {
        return {{"score", 120}, {"gems", 0}, {"logic", 1}, {"exp", 4}, {"rewards", nlohmann::json::object()}};
    }
};

// A client that signed in during its match has the menu open under the match screens.
TEST_F(MatchEnd, KnockedOutDuringTheRoundIntroTheIntroStopsAndTheResultsShowOverAMenuBelow) {
    OpenMenu();
    StartBattle();
    // One second into an intro of almost nine, so the end of the match arrives in the middle of
    // it.
    Push("game/question", Question(70, Now() + 60000), 1);
    ASSERT_TRUE(driver.IsVisible("GameSelect")) << "the intro is under way";
    // Fifteen seconds are longer than the rest of the intro; had it gone on, the question screen
    // would be up by now.
    Push("game/left", Results(), 15);
    EXPECT_FALSE(Match().HasGame());
    EXPECT_TRUE(driver.IsVisible("GamePostGame"));
    EXPECT_FALSE(driver.IsVisible("BattleQuestion")) << "the intro of an ended match goes no further";
    EXPECT_TRUE(Sent("game/skip").empty());
}

TEST_F(MatchEnd, ResultsArriveUnseenWhileThePlayerIsOnTheMenu) {
    StartBattle();
    // Hiding the "Game" window puts the player on the menu while the match goes on without being
    // seen.
    Quarvel::UI::UIManager::Instance().ToggleWindow("Game", false, Quarvel::UI::DisableMode::None, false,
                                                    0.5f);
    OpenMenu();
    Push("game/left", Results(), 10);
    // The match is still cleared, so the menu is not left pointing at a game that is over; just
    // the result screen is held back.
    EXPECT_FALSE(Match().HasGame());
    EXPECT_FALSE(driver.IsVisible("GamePostGame"));
    EXPECT_TRUE(driver.IsVisible("MainMenu"));
}

}  // namespace

namespace {

class WithQuestionScreen : public Testing::MatchFixture {
  public:
    // Pushes the question and runs the round intro until the question screen shows it.
    void PlayToQuestion(const char* screen, std::int32_t id, std::int64_t dueIn = 60000) {
        Push("game/question", Question(id, Now() + dueIn), 0.1);
        for (int i = 0; i < 400 && !driver.IsVisible(screen); ++i) Frames(0.05);
        ASSERT_TRUE(driver.IsVisible(screen)) << "the round intro ends on the question screen";
    }
};

TEST_F(WithQuestionScreen, ATimeTrialAnswerGoesStraightOnToTheNextQuestion) {
    StartBattle(3);
    PlayToQuestion("VersusQuestion", 70);
    EXPECT_EQ(driver.Text("VersusQuestion/Column/Header/Round"), "Round 1");
    Match().SubmitAnswer(Match().question, &Match().question->answers[0], true);
    // In a time trial the reply to an answer carries the next question next to the score, so one
    // object serves as both.
    auto next = Question(81, Now() + 30000, 2);
    next["question"]["content_en"] = "Which gas do plants take in?";
    next["score"] = 150;
    Reply("game/answer", {{"type", "answer/correct"}, {"data", next}});
    ASSERT_TRUE(Match().question);
    // The question is replaced straight from the reply, without a "game/question" push or another
    // round intro.
    EXPECT_EQ(Match().question->id, 81);
    EXPECT_EQ(driver.Text("VersusQuestion/Column/Header/Round"), "Round 2");
    EXPECT_EQ(driver.Text("VersusQuestion/Column/Question/Panel/Text"), "Which gas do plants take in?");
    EXPECT_FALSE(driver.IsVisible("GameResult")) << "no result between time-trial questions";
    EXPECT_EQ(Match().gameScore, 150);

    // The first answer must not leave the controller or the screen in an answered state that would
    // hold the second one back.
    Match().SubmitAnswer(Match().question, &Match().question->answers[0], true);
    EXPECT_EQ(Sent("game/answer").back()["data"]["answer"], 1) << "the next question's answer goes out";
}

// The screen notices a time-out a second after the deadline, the server after its grace: by then the
// next question may be here, and a skip sent for the old one would cost the new one.
TEST_F(WithQuestionScreen, ATimeOutOfAQuestionTheServerHasAlreadyReplacedSkipsNothing) {
    StartBattle(3);
    PlayToQuestion("VersusQuestion", 70);
    // Keeps question 70 at hand, because the push below replaces the controller's current
    // question.
    const auto timedOut = Match().question;
    Push("game/question", Question(81, Now() + 60000, 2), 0.1);
    // The time-out names the question it belongs to. It is for 70 while 81 is current, so nothing
    // is sent.
    Match().SubmitAnswer(timedOut, nullptr, false);
    EXPECT_TRUE(Sent("game/skip").empty()) << "the new question keeps its chance";

    // Waits until the second question's countdown runs. The screen is asked for anew in each step
    // and may be missing during the intro, hence the check before its timer is read.
    for (int i = 0; i < 400 && !(Match().QuestionScreen() && Match().QuestionScreen()->timerActive); ++i)
        Frames(0.05);
    Match().SubmitAnswer(Match().question, nullptr, false);
    EXPECT_EQ(Sent("game/skip").size(), 1u) << "the current question's own time-out is sent";
}

// A server with a short answer time ends the answer time while the client's round intro still plays:
// the screen opens with its time up and nothing to tap, and the miss the server scores itself is
// shown without a skip that might land on the next question.
TEST_F(WithQuestionScreen, AQuestionWhoseDeadlinePassedDuringTheIntroOpensWithItsTimeUp) {
    // The two deadlines lie on either side of the intro: 60 s leave about 51 s to answer, 3 s are
    // over long before the screen opens.
    struct Case {
        const char* name;
        std::int64_t dueIn;  // from the push; the intro takes about 8.7 s
        bool late;
    };
    for (const Case& c :
         {Case{"deadline after the intro", 60000, false}, Case{"deadline during the intro", 3000, true}}) {
        SCOPED_TRACE(c.name);
        StartBattle();
        // Both passes share one list of sent messages, so counts are compared with those from the
        // start of the pass.
        const std::size_t answersBefore = Sent("game/answer").size();
        const std::size_t skipsBefore = Sent("game/skip").size();
        PlayToQuestion("BattleQuestion", 70, c.dueIn);
        Frames(0.5);
        auto* screen = Match().QuestionScreen();
        ASSERT_TRUE(screen);
        const std::string seconds = driver.Text("BattleQuestion/Column/Timer/Seconds/Text").value_or("");
        const float fill = screen->timerFill->FillAmount();
        // In 0.3 s the seconds text is expected to stay the same, while the fill has already
        // shrunk. That is why the fill shows whether a countdown runs.
        Frames(0.3);
        EXPECT_EQ(driver.Text("BattleQuestion/Column/Timer/Seconds/Text"), c.late ? "0" : seconds);
        if (c.late) {
            EXPECT_FLOAT_EQ(screen->timerFill->FillAmount(), 0.0f) << "no countdown runs";
        } else {
            EXPECT_NE(seconds, "0");
            EXPECT_LT(screen->timerFill->FillAmount(), fill) << "the countdown runs";
        }

        const std::string tap = driver.Click("BattleQuestion/Column/Question/TextQuestion/Answers/AnswerA");
        // Click returns an empty string when the tap got through and a reason otherwise, so the
        // late pass expects a reason.
        EXPECT_EQ(tap.empty(), !c.late) << tap;
        EXPECT_EQ(Sent("game/answer").size(), answersBefore + (c.late ? 0 : 1));
        if (!c.late) {
            // The reply settles the round in time, so no answer is left open when the next pass
            // starts a new match.
            Reply("game/answer", {{"type", "answer/correct"}, {"data", {{"score", 150}}}});
            continue;
        }
        // The miss appears with a delay after the screen has opened, so the result is looked for
        // after a longer wait.
        Frames(1.5);
        EXPECT_EQ(driver.Text("GameResult/Panel/Type"), "Time's Up!");
        EXPECT_EQ(Sent("game/skip").size(), skipsBefore)
            << "the server scores the miss when it closes the round";
        EXPECT_TRUE(log.Mentions("came on screen after its deadline"));
    }
}

TEST_F(WithQuestionScreen, ABotsAnswerIsMarkedOnItsAnswerWithoutAProfile) {
    StartBattle();
    PlayToQuestion("BattleQuestion", 70);
    auto* screen = Match().QuestionScreen();
    ASSERT_TRUE(screen);
    // Counts the active markers in the row of one answer. It returns -1 when no slot shows that
    // answer, which keeps a missing answer apart from a row without markers.
    auto avatars = [&](std::int32_t answerId) {
        for (const auto& slot : screen->answerItems) {
            auto* item = slot.Get();
            // A slot may be empty or have no answer assigned; both are passed over before the id
            // is read.
            if (!item || !item->Answer() || item->Answer()->id != answerId) continue;
            auto* row = item->teamParent.Get();
            int count = 0;
            for (const auto& child : row->Children()) count += child->ActiveSelf() ? 1 : 0;
            return count;
        }
        return -1;
    };
    // Taken before the push, because the row may already show markers; the case looks for one
    // more, not for a fixed number.
    const int before = avatars(2);
    Push("game/answer", {{"question", 70}, {"answer", 2}, {"player", 901}, {"score", -100}, {"bot", true}});
    EXPECT_EQ(avatars(2), before + 1);
    EXPECT_EQ(avatars(3), before) << "only the chosen answer is marked";
    EXPECT_TRUE(Sent("account/load").empty());
}

}  // namespace
