// The round screens' own rules: the rewards of a player who is out, the standings and the chat pace.
#include "MatchFixture.h"

#include "match/TriviaQuestion.h"
#include "match/screens/GameMidRoundWindow.h"
#include "match/screens/GamePreGameWindow.h"
#include "match/screens/GameResultWindow.h"

#include <ostream>

namespace {

using Testing::MatchFixture;

// One row of the rewards table: a score with the level and exp held before it, then what
// RewardsFor must give back. In the rows below, logic is one per 100 points and gems one per
// 1,500, so 3,000 gives 30 and 2.
struct Knockout {
    const char* name;
    std::int32_t score;
    std::int32_t level;
    std::int32_t exp;
    std::int32_t logic, gems, gainedExp;
    std::int32_t each;  // every level reward's base (gems 10 x, logic 100 x); 0: no rewards
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in Knockout's own
// namespace. Without it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const Knockout& knockout, std::ostream* out) {
    *out << knockout.name;
}

class KnockedOut : public ::testing::TestWithParam<Knockout> {};

// RewardsFor works from its three arguments alone, so no scene or server is needed. Level9To11:
// 4,400 + 2,330 = 6,730 passes 6,500 and reaches level 11. Level19To20: 18,900 + 2,330 = 21,230
// passes 20,900 and reaches level 20. Both expect a base of 2, although one gains two levels and
// the other a single one, so the base does not just count levels.
TEST_P(KnockedOut, TakesTheRewardsOfItsScore) {
    const auto& k = GetParam();
    const auto gained = GameResultWindow::RewardsFor(k.score, k.level, k.exp);
    EXPECT_EQ(gained.logic, k.logic);
    EXPECT_EQ(gained.gems, k.gems);
    EXPECT_EQ(gained.exp, k.gainedExp);
    // A row without a level gain expects an empty list, not seven entries of amount 0. Score3000
    // is such a row: 116 exp from 0 stays below the 200 where level 2 begins.
    if (k.each == 0) {
        EXPECT_TRUE(gained.rewards.empty());
        return;
    }
    // The order is part of what is checked, since the loop below compares by index. A base of 2
    // means 20 gems, 200 logic and 2 of each other kind.
    const std::vector<std::pair<LevelRewardType, std::int32_t>> expected = {
        {LevelRewardType::Gem, 10 * k.each}, {LevelRewardType::Logic, 100 * k.each},
        {LevelRewardType::Ticket, k.each},   {LevelRewardType::Skip, k.each},
        {LevelRewardType::Survey, k.each},   {LevelRewardType::Reduce, k.each},
        {LevelRewardType::Retries, k.each}};
    // Fatal on purpose: with a shorter list the loop would read past its end.
    ASSERT_EQ(gained.rewards.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gained.rewards[i].type, expected[i].first) << i;
        EXPECT_EQ(gained.rewards[i].amount, expected[i].second) << i;
    }
}

// Level L + 1 begins at 50 L (L + 3): level 9 at 4,400, 11 at 6,500, 19 at 18,900, 20 at 20,900.
INSTANTIATE_TEST_SUITE_P(Table, KnockedOut,
                         ::testing::Values(Knockout{"ScoreZero", 0, 1, 0, 0, 0, 0, 0},
                                           Knockout{"Score3000", 3000, 1, 0, 30, 2, 116, 0},
                                           Knockout{"Level9To11", 60000, 9, 4400, 600, 40, 2330, 2},
                                           Knockout{"Level19To20", 60000, 19, 18900, 600, 40, 2330, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two 9s come first as ids 2 and 5, then the two 5s as 1 and 3, each pair in its input order,
// which takes a stable sort. Id 4 has no score and must sort last rather than throw.
TEST(Standings, SortByScoreHighestFirstKeepingTheServersOrderAmongEquals) {
    const auto sorted = GameMidRoundWindow::SortByScore(nlohmann::ordered_json::parse(
        R"([{"id": 1, "score": 5}, {"id": 2, "score": 9}, {"id": 3, "score": 5}, {"id": 4}, {"id": 5, "score": 9}])"));
    std::vector<int> ids;
    for (const auto& player : sorted) ids.push_back(player["id"].get<int>());
    EXPECT_EQ(ids, (std::vector<int>{2, 5, 1, 3, 4}));
}

class RoundScreens : public MatchFixture {};

// Follows the standings through two polls: the first answer fills the rows, the second says the
// match is gone and must end in the menu.
TEST_F(RoundScreens, TheStandingsShowFiveRowsAndAGoneMatchLeadsToTheMenu) {
    // Only the match id is set, without a "game/started" push, so the start of a match opens no
    // screens of its own here.
    Match().SetGame(GameId);
    Quarvel::UI::UIManager::Instance().ToggleWindow("GameMidRound", true, Quarvel::UI::DisableMode::None,
                                                    false, 0);
    // Four frames of 0.05 s. Exactly one request after them also shows that an unanswered poll is
    // not repeated on each frame.
    Frames(0.2);
    ASSERT_EQ(Sent("game/load").size(), 1u) << "the first poll goes out on the first frame";
    nlohmann::json players = nlohmann::json::array();
    // Seven players are two more than the rows can show, so the count label and the number of rows
    // must differ.
    for (int i = 1; i <= 7; ++i)
        players.push_back(
            {{"id", 900 + i}, {"handle", "Bot " + std::to_string(i)}, {"score", i * 10}, {"bot", true}});
    // Half a second is enough to fill the rows and short enough that the next poll has not gone
    // out before they are checked.
    Reply("game/load", {{"type", "game/loaded"}, {"data", {{"playerCount", 7}, {"players", players}}}}, 0.5);
    EXPECT_EQ(driver.Text("GameMidRound/Left/Count"), "7");
    auto* rows = driver.Find("GameMidRound/Rows");
    ASSERT_TRUE(rows);
    int shown = 0;
    // Counts the active children only, so rows that exist but are switched off do not add to the
    // five.
    for (const auto& row : rows->Children()) shown += row->ActiveInHierarchy() ? 1 : 0;
    EXPECT_EQ(shown, 5);

    // With the 0.5 s above, 3 s have passed since the answer, in which exactly one more poll may
    // go out.
    Frames(2.5);
    ASSERT_EQ(Sent("game/load").size(), 2u) << "polled again after its refresh rate";
    // Reply takes the id of the latest request, so this refuses the second poll. The 10 s leave
    // time for the change to the menu to finish.
    Reply("game/load", {{"error", "game/invalid"}}, 10);
    EXPECT_FALSE(Match().HasGame());
    EXPECT_TRUE(driver.IsVisible("MainMenu")) << "not an empty menu group";
    EXPECT_FALSE(driver.IsVisible("Game"));
    EXPECT_FALSE(driver.IsVisible("Loading"));
}

TEST_F(RoundScreens, StandingsOpenedAfterTheMatchEndedAskNothingAndLeaveTheEndScreenAlone) {
    // The player taps on from the result just as the victory arrives: the match is over before the
    // standings open, and a poll for no match would answer "game/invalid" and send the winner to the menu.
    Match().SetGame(GameId);
    // Setting and then clearing the id leaves the manager as it is after a match that has ended.
    Match().ClearGame();
    Quarvel::UI::UIManager::Instance().ToggleWindow("GameVictory", true, Quarvel::UI::DisableMode::None,
                                                    false, 0);
    Quarvel::UI::UIManager::Instance().ToggleWindow("GameMidRound", true, Quarvel::UI::DisableMode::None,
                                                    false, 0);
    // Longer than the 3 s in which the test above sees a second poll, so neither the first poll
    // nor a later one can be missed.
    Frames(5);
    EXPECT_TRUE(Sent("game/load").empty());
    EXPECT_TRUE(driver.IsVisible("GameVictory"));
    EXPECT_FALSE(driver.IsVisible("MainMenu"));
}

// The limit is kept on the client: the refused line never reaches the socket. It is dropped, not
// queued, because after the wait the total is 7 and not 8.
TEST_F(RoundScreens, TheSeventhChatLineOfAPeriodIsRefusedAndTheCountClearsAfterIt) {
    Match().SetGame(GameId);
    Quarvel::UI::UIManager::Instance().ToggleWindow("GamePreGame", true, Quarvel::UI::DisableMode::None,
                                                    false, 0);
    Frames(0.1);
    auto* lobby = Quarvel::UI::UIManager::Instance().GetWindow<GamePreGameWindow>("GamePreGame");
    ASSERT_TRUE(lobby);
    // No frame runs between these calls, so the fake clock stands still and all six lines fall in
    // the same period.
    for (int i = 0; i < 6; ++i) lobby->SendChat("line " + std::to_string(i));
    EXPECT_EQ(Sent("chat/game").size(), 6u);
    lobby->SendChat("one too many");
    EXPECT_EQ(Sent("chat/game").size(), 6u);
    // Text may come back without a value; value_or turns that into an empty string, so a missing
    // label fails here too.
    EXPECT_NE(driver.Text("GamePreGame/ChatPanel/Error").value_or(""), "");
    Frames(30);
    lobby->SendChat("after the period");
    EXPECT_EQ(Sent("chat/game").size(), 7u);
    EXPECT_EQ(Sent("chat/game").back()["data"],
              (nlohmann::json{{"game", GameId}, {"message", "after the period"}}));
}

}  // namespace

namespace {

// Who may revive: a wrong or missed answer in an elimination mode, outside a bonus round.
struct Verdict {
    const char* name;
    // Sent as "mode" in "game/started". The table expects a revive in modes 1 and 4 and none in 2
    // and 3.
    int mode;
    GameResultWindow::Result result;
    bool bonus;
    bool revive;
    // Follows from the result alone; neither the mode nor the bonus flag changes it.
    const char* label;
};

void PrintTo(const Verdict& verdict, std::ostream* out) {
    *out << verdict.name;
}

// Uses WithParamInterface because MatchFixture already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class ResultScreen : public Testing::MatchFixture, public ::testing::WithParamInterface<Verdict> {};

TEST_P(ResultScreen, OffersTheReviveOnlyToAPlayerWhoWouldBeOut) {
    const auto& v = GetParam();
    StartBattle(v.mode);
    // Set by hand because no question is pushed here that could carry the flag.
    Match().bonus = v.bonus;
    auto* result = Quarvel::UI::UIManager::Instance().GetWindow<GameResultWindow>("GameResult");
    ASSERT_TRUE(result);
    // A default question has no fact, which is why the fallback text is expected below in every
    // row.
    result->Render(v.result, std::make_shared<TriviaQuestion>());
    Frames(1);
    EXPECT_EQ(driver.Text("GameResult/Panel/Type"), v.label);
    EXPECT_EQ(driver.IsVisible("GameResult/Panel/Revive"), v.revive);
    EXPECT_EQ(driver.Text("GameResult/Panel/Fact/Text"), "There is no fact for this question!");
}

using Result = GameResultWindow::Result;
// BattleWrong and BattleWrongInABonusRound differ only in the bonus flag, and BattleRight only in
// the result, so each isolates one condition of the offer.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultScreen,
    ::testing::Values(Verdict{"BattleWrong", 1, Result::Incorrect, false, true, "Incorrect!"},
                      Verdict{"BattleMissed", 1, Result::Missed, false, true, "Time's Up!"},
                      Verdict{"BattleRight", 1, Result::Correct, false, false, "Correct!"},
                      Verdict{"BattleWrongInABonusRound", 1, Result::Incorrect, true, false, "Incorrect!"},
                      Verdict{"CategoryWrong", 4, Result::Incorrect, false, true, "Incorrect!"},
                      Verdict{"VersusWrong", 2, Result::Incorrect, false, false, "Incorrect!"},
                      Verdict{"TimeTrialMissed", 3, Result::Missed, false, false, "Time's Up!"}),
    [](const auto& info) { return std::string(info.param.name); });

class Revive : public Testing::MatchFixture {};

// Runs one offer through a refusal and then a payment. The price starts at 50, the paid revive
// takes 120 gems to 70, and the reply's nextCost of 100 becomes the price of the next offer.
TEST_F(Revive, ARefusedReviveChangesNothingAndAPaidOneSetsThePriceOfTheNext) {
    // The returned pointer is kept to read the balance later, so the revive has to update this
    // same profile object.
    auto local = SignIn({{"gems", 120}});
    ASSERT_TRUE(local);
    StartBattle();
    auto* result = Quarvel::UI::UIManager::Instance().GetWindow<GameResultWindow>("GameResult");
    ASSERT_TRUE(result);
    result->Render(GameResultWindow::Result::Incorrect, std::make_shared<TriviaQuestion>());
    Frames(1);
    EXPECT_EQ(driver.Text("GameResult/Panel/Revive/Cost/Amount"), "50");
    ASSERT_EQ(driver.Click("GameResult/Panel/Revive"), "");
    // This error is not about gems, so the gem store must stay closed and the balance untouched.
    Reply("game/revive", {{"error", "revive/unavailable"}});
    EXPECT_TRUE(driver.IsVisible("GameResult/Panel/Revive")) << "the offer stays";
    EXPECT_FALSE(driver.IsVisible("StoreModalGems"));
    EXPECT_EQ(local->gems, 120);

    // The second tap also proves that the refusal left the button usable.
    ASSERT_EQ(driver.Click("GameResult/Panel/Revive"), "");
    EXPECT_EQ(Sent("game/revive").back()["data"]["game"], GameId);
    Reply("game/revive", {{"type", "game/revived"}, {"data", {{"gems", 70}, {"nextCost", 100}}}}, 10);
    EXPECT_EQ(local->gems, 70);
    EXPECT_EQ(Match().reviveCost, 100);
    EXPECT_TRUE(driver.IsVisible("GameMidRound")) << "on to the standings, still in";
    EXPECT_FALSE(driver.IsVisible("GameResult"));

    // Renders the same window again with a missed answer, to show that the price is read anew and
    // not kept from the first offer.
    result->Render(GameResultWindow::Result::Missed, std::make_shared<TriviaQuestion>());
    Frames(1);
    EXPECT_EQ(driver.Text("GameResult/Panel/Revive/Cost/Amount"), "100");
}

// Refused for too few gems, the revive opens the gem store over the offer, which stays for another
// try once the store is closed.
TEST_F(Revive, ARefusalForTooFewGemsOpensTheGemStoreOverTheOffer) {
    // 20 gems are below the price of 50, yet the tap must still send the request, or Reply fails:
    // the shortage is reported by the server's error.
    SignIn({{"gems", 20}});
    StartBattle();
    auto* result = Quarvel::UI::UIManager::Instance().GetWindow<GameResultWindow>("GameResult");
    ASSERT_TRUE(result);
    result->Render(GameResultWindow::Result::Incorrect, std::make_shared<TriviaQuestion>());
    Frames(1);
    ASSERT_EQ(driver.Click("GameResult/Panel/Revive"), "");
    Reply("game/revive", {{"error", "revive/insufficient"}});
    EXPECT_TRUE(driver.IsVisible("StoreModalGems"));
    EXPECT_TRUE(driver.IsVisible("GameResult/Panel/Revive")) << "the offer stays";
    ASSERT_EQ(driver.Click("StoreModalGems/Panel/Close"), "");
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("StoreModalGems"));
    EXPECT_EQ(driver.Click("GameResult/Panel/Revive"), "") << "the offer takes a tap again";
}

// A gem store opened by the offer goes when the offer goes: the match's next screen is not left
// covered by a store the player did not open over it.
TEST_F(Revive, TheGemStoreOfARefusedReviveClosesWhenTheMatchMovesOn) {
    SignIn({{"gems", 0}});
    StartBattle();
    auto* result = Quarvel::UI::UIManager::Instance().GetWindow<GameResultWindow>("GameResult");
    ASSERT_TRUE(result);
    result->Render(GameResultWindow::Result::Incorrect, std::make_shared<TriviaQuestion>());
    Frames(1);
    ASSERT_EQ(driver.Click("GameResult/Panel/Revive"), "");
    Reply("game/revive", {{"error", "revive/insufficient"}});
    ASSERT_TRUE(driver.IsVisible("StoreModalGems"));

    // The match ends while the store still lies over the offer. The 10 s let the change of screens
    // finish before anything is checked.
    Push("game/finished",
         {{"score", 0}, {"gems", 1}, {"logic", 10}, {"exp", 20}, {"rewards", nlohmann::json::object()}}, 10);
    EXPECT_TRUE(driver.IsVisible("GamePostGame"));
    EXPECT_FALSE(driver.IsVisible("GameResult"));
    EXPECT_FALSE(driver.IsVisible("StoreModalGems")) << "the store went with the offer";
    EXPECT_TRUE(log.Mentions("closing it"));
    // Being visible does not prove that a screen can be reached, so a tap is tried as well.
    EXPECT_EQ(driver.Click("GamePostGame/Column/Action"), "") << "nothing covers the post-game";
}

// Nothing is pushed after the tap, so the client must open the post-game by itself, without
// "game/finished". What a score of 3,000 earns is checked by the Score3000 row above; here the log
// shows that this score was the one used.
TEST_F(Revive, ContinuingWhileOutShowsThePostGameWithTheRewardsOfTheMatchScore) {
    SignIn({{"exp", 0}});
    StartBattle();
    Match().gameScore = 3000;
    auto* result = Quarvel::UI::UIManager::Instance().GetWindow<GameResultWindow>("GameResult");
    ASSERT_TRUE(result);
    result->Render(GameResultWindow::Result::Incorrect, std::make_shared<TriviaQuestion>());
    Frames(1);
    ASSERT_EQ(driver.Click("GameResult/Panel/Continue"), "");
    Frames(10);
    EXPECT_TRUE(log.Mentions("GameScore: 3000"));
    EXPECT_TRUE(driver.IsVisible("GamePostGame"));
    EXPECT_FALSE(driver.IsVisible("GameResult"));
    EXPECT_FALSE(driver.IsVisible("Loading"));
}

}  // namespace
