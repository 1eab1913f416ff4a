// The Versus question screen's player strip with a small, an odd and a full room, drawn off-screen at
// phone, tablet and desktop sizes into <build>/screenshots/<scene>-versus-<size>-Strip<N>.png. Besides the
// pictures, the layout is checked: every card on the screen, no card over another or over the header,
// timer or question, the rows balanced, and the answers clear of the strip and the lifelines.
#include "support/LayoutChecks.h"
#include "support/ScreenshotScene.h"

#include "platform/core/Settings.h"
#include "storage/TempFolder.h"

#include "match/GameManager.h"
#include "match/screens/MatchScreenSamples.h"
#include "match/screens/VersusModeWindow.h"
#include "shell/UIManager.h"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

namespace {

using Device = Testing::ScreenshotScene::Device;
using Platform::Rect;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

using Testing::Inside;
using Testing::Overlap;
using Testing::Show;

// The fixture keeps no state of its own. Folder, scene and window are all built inside the test
// from the device parameter, so one screen size leaves nothing in the fixture for the next.
class VersusStripScreenshots : public ::testing::TestWithParam<Device> {};

TEST_P(VersusStripScreenshots, EveryRoomSizeFitsTheScreen) {
    // A data folder of its own: other test processes starting beside this one tidy the shared one.
    Testing::TempFolder folder;
    // The setting is in place before the scene is built, so whatever reads it during start-up sees
    // the temporary folder. The folder is declared before the scene and is therefore destroyed
    // after it.
    Platform::Settings::Instance().Set("dataDir", folder.Path());
    Testing::ScreenshotScene shots(GetParam());
    ASSERT_TRUE(shots.Ready()) << "no off-screen surface";
    shots.Run(0.1);
    auto& ui = UIManager::Instance();
    auto* screen = ui.GetWindow<VersusModeWindow>(GameQuestionWindow::VersusId);
    ASSERT_TRUE(screen);
    MatchScreenSamples::Stage(GameQuestionWindow::VersusId);
    ui.ToggleWindow(std::string(GameQuestionWindow::VersusId), true, DisableMode::Others, false, 0.5f);

    auto& root = shots.Canvas().Root();
    auto* column = screen->GetNode().Find("Column");
    ASSERT_TRUE(column);
    const char* names[] = {"Nova", "Bartholomew", "Pip",  "Marigold_the_Great",
                           "Oz",   "Juniper",     "Wren", "Quill"};
    auto& game = Trivia::GameManager::Instance();
    // No count may exceed the eight entries of names, which the loop below indexes directly.
    for (const std::size_t count : {std::size_t{3}, std::size_t{5}, std::size_t{8}}) {
        SCOPED_TRACE(fmt::format("{} players", count));
        // One window and one game manager serve all three rounds. Without this the players would
        // pile up, 3, then 8, then 16, and the card count below would no longer match.
        game.players.clear();
        for (std::size_t i = 0; i < count; ++i)
            game.players.push_back({Role::Player, static_cast<std::int64_t>(9101 + i), names[i], true, true});
        screen->Clear();
        screen->RenderPlayers();
        // The ids repeat those handed out above, so every card shows a four-digit score while it
        // is measured and drawn.
        for (std::size_t i = 0; i < count; ++i)
            screen->IncrementPlayerScore(static_cast<std::int64_t>(9101 + i), 1250, true);
        EXPECT_TRUE(
            shots.Shoot(fmt::format("versus-{}x{}-Strip{}", GetParam().width, GetParam().height, count)));

        const Rect canvas = root.WorldBounds();
        // Lifelines has to stay the last path in this list, because the answer check below takes
        // its rectangle with fixed.back().
        std::vector<std::pair<std::string, Rect>> fixed;
        for (const char* path : {"TopBar", "Header", "Timer", "Question/Panel", "Lifelines"}) {
            auto* node = column->Find(path);
            ASSERT_TRUE(node) << path;
            fixed.emplace_back(path, node->WorldBounds());
        }
        std::vector<Rect> cards;
        // Entries without a live card are passed over here, and the count check that follows turns
        // any such gap into a failure.
        for (const auto& entry : screen->playerObjects)
            if (auto* card = entry.Get()) cards.push_back(card->GetNode().WorldBounds());
        ASSERT_EQ(cards.size(), count);
        std::map<int, int> rows;  // card bottom -> cards in that row
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_TRUE(Inside(cards[i], canvas))
                << "card " << i << " " << Show(cards[i]) << " off the screen";
            EXPECT_TRUE(Inside(cards[i], column->WorldBounds()))
                << "card " << i << " outside the game column";
            // Starting at i + 1 compares each pair once, which makes 28 comparisons for eight
            // cards.
            for (std::size_t j = i + 1; j < cards.size(); ++j)
                EXPECT_FALSE(Overlap(cards[i], cards[j])) << "cards " << i << " and " << j << " overlap";
            for (const auto& [name, rect] : fixed)
                EXPECT_FALSE(Overlap(cards[i], rect)) << "card " << i << " over " << name;
            // Rounding keeps a fraction of a pixel from splitting a row: cards at 411.8 and 412.3
            // both count under 412.
            ++rows[static_cast<int>(std::lround(cards[i].y))];
        }
        EXPECT_LE(rows.size(), 2u);
        // With exactly two rows, the first and last map entries are those rows. Five cards pass as
        // 3 and 2, but 4 and 1 differ by 3 and fail. A single row has nothing to balance.
        if (rows.size() == 2) {
            EXPECT_LE(std::abs(rows.begin()->second - rows.rbegin()->second), 1) << "rows out of balance";
        }

        const Rect lifelines = fixed.back().second;
        for (const auto& entry : screen->answerItems) {
            auto* answer = entry.Get();
            // Empty or hidden answer slots are not on the screen, so their bounds must not count
            // as collisions.
            if (!answer || !answer->GetNode().ActiveInHierarchy()) continue;
            const Rect rect = answer->GetNode().WorldBounds();
            EXPECT_FALSE(Overlap(rect, lifelines))
                << "an answer " << Show(rect) << " runs into the lifelines";
            for (const auto& card : cards) EXPECT_FALSE(Overlap(rect, card)) << "an answer under the strip";
        }
    }
    // The game manager outlives this test, so players left in it would still be there for the next
    // test in the process.
    game.players.clear();
    EXPECT_TRUE(shots.Errors().empty()) << fmt::format("{}", fmt::join(shots.Errors(), "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, VersusStripScreenshots,
    ::testing::Values(Device{"mobile", 1080, 2340, true}, Device{"mobile", 1080, 1920, true},
                      Device{"tablet", 1536, 2048, true}, Device{"desktop", 1920, 1080, false}),
    [](const auto& info) {
        // Two devices share the scene name "mobile", so the size is needed to keep the test names
        // unique, as in mobile_1080x2340 and mobile_1080x1920.
        return fmt::format("{}_{}x{}", info.param.scene, info.param.width, info.param.height);
    });

}  // namespace
