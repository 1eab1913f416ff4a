// The store's windows in the shipped phone scene, on the fake socket: shelves rebuilt without
// duplicates, a product's badges, a tap that buys once and shows the server's balances, the modal of
// the currency the player is short of, the way back, and the membership line.
#include "StoreFixture.h"

#include "app/GameComponents.h"
#include "locale/Localization.h"
#include "platform/core/Paths.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiScene.h"
#include "shell/UIManager.h"
#include "store/StoreWindow.h"

#include <gtest/gtest.h>

using Json = nlohmann::json;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace {

// The server's answer to a purchase of booster_answer_3. Its numbers are balances after the
// purchase, not differences: the player shows 40 gems before the reply and 10 after it.
const Json bought = {{"type", "purchase/bought"},
                     {"data",
                      {{"sku", "booster_answer_3"},
                       {"gems", 10},
                       {"logic", 1000},
                       {"tickets", 5},
                       {"skips", 4},
                       {"surveys", 2},
                       {"reduces", 3},
                       {"retries", 4}}}};

// Gives each test a freshly loaded phone scene, driven by node paths. A test acts (a toggle, a
// tap, a server reply), runs Frames so that due timers and the frame loop have their turn, and
// then checks what is shown.
class StoreWindows : public Testing::StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        RegisterGameComponents();
        scene.GetCanvas().SetScreenSize(1080, 2340);
        // A failed load ends SetUp here with the loader's first error, before frames run on a
        // scene the tests could not use.
        ASSERT_TRUE(scene.Load(Platform::Paths::Asset("ui/scenes/mobile.json"))) << scene.Errors().front();
        Frames(0.2);
    }

    // Runs frames on the fake clock; the server answers the heartbeat meanwhile.
    void Frames(double seconds) {
        // The small tolerance keeps the frame count exact: ten additions of 0.1 give slightly less
        // than 1, so a plain comparison would run an eleventh frame for Frames(1) and move the
        // clock 100 ms too far.
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            time->Advance(std::chrono::milliseconds(100));
            sockets->Last()->Receive("pong");
            loop.RunFrame(0.1);
        }
    }
    // Opening costs one second of fake time, ten frames of 100 ms. Tests that compare times must
    // count it, as the membership test does.
    void Open(const char* id, DisableMode mode = DisableMode::Others) {
        UIManager::Instance().ToggleWindow(id, true, mode);
        Frames(1);
    }

    // The live children of a node: a shelf's buttons, a row's badges.
    std::vector<Platform::Node*> Children(const std::string& path) const {
        // Destroyed and inactive children are left out, so buttons from an earlier build of a
        // shelf do not count as duplicates while they are still attached. A path that finds no
        // node gives an empty list, the same as a shelf with nothing in it.
        std::vector<Platform::Node*> live;
        if (const auto* node = driver.Find(path))
            for (const auto& child : node->Children())
                if (!child->IsDestroyed() && child->ActiveSelf()) live.push_back(child.get());
        return live;
    }
    // Takes the first label found in each live child, in child order. A child without a label adds
    // nothing, so the result can be shorter than the list of children.
    std::vector<std::string> Texts(const std::string& path) const {
        std::vector<std::string> texts;
        for (const auto* child : Children(path))
            if (const auto* label = child->GetComponentInChildren<Platform::Label>())
                texts.push_back(label->Text());
        return texts;
    }
    std::vector<std::string> Names(const std::string& path) const {
        std::vector<std::string> names;
        for (const auto* child : Children(path)) names.push_back(child->Name());
        return names;
    }

    Platform::UiScene scene;
    Platform::HeadlessRenderer renderer{1080, 2340};
    // The loop and the driver are built from the scene and the renderer, so they must stay
    // declared after them: members are constructed in this order and destroyed in reverse.
    Platform::FrameLoop loop{scene.GetCanvas(), renderer};
    Platform::UiDriver driver{scene};
};

// The booster shelf exists in two windows, the store's long list and the booster modal. The tests
// pick the path of the window they opened.
constexpr const char* kBoosters = "Store/Panel/List/Content/BoostersShelf";
constexpr const char* kModalBoosters = "StoreModalBoosters/Panel/List/Shelf";

TEST_F(StoreWindows, EachOpeningAndLocaleChangeLeavesOneButtonPerProductWithItsBadges) {
    // Run after each way of rebuilding the shelves. Comparing whole lists of names catches a
    // duplicate, a lost product and a changed order alike.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Names("Store/Panel/List/Content/GemsShelf"), std::vector<std::string>{"gems_50"});
        EXPECT_EQ(Names(kBoosters), (std::vector<std::string>{"booster_answer_3", "booster_pack"}));
        const std::string pack = std::string(kBoosters) + "/booster_pack";
        EXPECT_EQ(driver.Text(pack + "/Name"), "Booster Pack");
        // One product can cost two currencies at once, so the pack needs two price badges, in this
        // order and with a thousands separator.
        EXPECT_EQ(Texts(pack + "/Buy/Prices"), (std::vector<std::string>{"x60", "x3,000"}))
            << "a badge per cost";
        EXPECT_EQ(driver.Text(pack + "/Buy/Text"), "") << "the badges replace the plain price";
        EXPECT_EQ(Texts(pack + "/Contents"), (std::vector<std::string>{"x2", "x1"})) << "a badge per payout";
        EXPECT_TRUE(Names("Store/Panel/List/Content/LogicShelf").empty()) << "no such category here";
    };
    Open("Store");
    check("first opening");
    // The window is closed for a full second before it opens again, so the second check covers a
    // real reopening and not a toggle of a window still shown.
    UIManager::Instance().ToggleWindow("Store", false);
    Frames(1);
    Open("Store");
    check("second opening");
    // The locale changes while the store stays open, so the shelves have to be right without
    // another opening.
    Quarvel::Language::Localization::Instance().LoadLocale(1);
    Frames(0.2);
    check("after a locale change");
}

// A picture the catalogue names but the app does not ship: drawn as an empty box, logged once,
// and the product is sold as before.
TEST_F(StoreWindows, AProductWhosePictureIsMissingIsStillSold) {
    Json document = Testing::SmallCatalogue();
    document["products"][0]["iconPath"] = "Assets/Resources/store/products/not_shipped.png";
    // The changed catalogue must be in place before the store opens, since the opening fills the
    // shelves.
    Store().UseDatabase(StoreDatabase::FromJson(document));
    Open("Store");
    // The fixture's own renderer is headless; this one draws off-screen, so the missing picture is
    // really asked for.
    auto drawn = Platform::SdlRenderer::CreateOffscreen(1080, 2340);
    ASSERT_TRUE(drawn);
    // Three frames ask for the same picture, which makes the count of one below show that the
    // failure is not logged again with each frame.
    for (int frame = 0; frame < 3; ++frame) drawn->Render(scene.GetCanvas());
    EXPECT_EQ(log.Count("Picture failed to load: store/products/not_shipped.png"), 1);
    EXPECT_EQ(Names("Store/Panel/List/Content/GemsShelf"), std::vector<std::string>{"gems_50"});
    EXPECT_EQ(driver.Click("Store/Panel/List/Content/GemsShelf/gems_50/Buy"), "");
    Frames(0.2);
    EXPECT_EQ(SentOf("purchase/buy").size(), 1u);
}

TEST_F(StoreWindows, ATapBuysOnceAndTheBalancesShowTheServersReply) {
    // The modal is opened by itself with DisableMode::None, unlike the default of Open.
    Open("StoreModalBoosters", DisableMode::None);
    EXPECT_EQ(driver.Text("StoreModalBoosters/Panel/Balances/Gems/Count"), "40");
    const std::string buy = std::string(kModalBoosters) + "/booster_answer_3/Buy";
    EXPECT_EQ(driver.Click(buy), "");
    Frames(0.2);
    // The second tap comes before the server has answered. It must be refused at the button, and
    // the single request counted below shows that it sent nothing.
    EXPECT_NE(driver.Click(buy), "") << "the button rests while the purchase waits";
    Frames(0.2);
    ASSERT_EQ(SentOf("purchase/buy").size(), 1u);
    EXPECT_EQ(driver.Text("StoreModalBoosters/Panel/Balances/Gems/Count"), "40")
        << "nothing before the reply";

    // Only now does the server answer. The count goes from 40 to the reply's 10, and the same
    // button takes a tap again.
    Answer(SentOf("purchase/buy").back(), bought);
    Frames(0.2);
    EXPECT_EQ(driver.Text("StoreModalBoosters/Panel/Balances/Gems/Count"), "10");
    EXPECT_EQ(driver.Click(buy), "") << "ready again";
}

// Covers both ways of learning that the player is short: the client sees it and sends nothing, or
// the server answers the request with an error. Each must open the modal of the missing currency
// and leave the store visible beneath it.
TEST_F(StoreWindows, APriceThePlayerCannotPayOpensTheModalOfItsCurrency) {
    struct Case {
        const char* what;
        const char* product;
        const char* serverSays;  // nullptr: known locally, nothing is sent
        const char* opens;
    };
    const Case cases[] = {
        {"short of logic, known here", "Store/Panel/List/Content/GemsShelf/gems_50/Buy", nullptr,
         "StoreModalLogic"},
        {"short of gems, said by the server", "Store/Panel/List/Content/BoostersShelf/booster_answer_3/Buy",
         "purchase/insufficient", "StoreModalGems"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again on each pass, so both cases start from the same logic balance whatever the
        // pass before did.
        profile->logic = 999;
        Open("Store");
        // Requests add up over the passes, so each case is measured from its own start: the first
        // expects no growth, the second exactly one more request.
        const std::size_t sent = SentOf("purchase/buy").size();
        EXPECT_EQ(driver.Click(c.product), "");
        Frames(0.2);
        EXPECT_EQ(SentOf("purchase/buy").size(), sent + (c.serverSays ? 1 : 0));
        if (c.serverSays) Answer(SentOf("purchase/buy").back(), {{"error", c.serverSays}});
        Frames(1);
        EXPECT_TRUE(driver.IsVisible(c.opens));
        EXPECT_TRUE(driver.IsVisible("Store")) << "the modal opens over the store";
        // Closes the modal but not the store, so the next pass cannot pass its check on a modal
        // left over from this one.
        UIManager::Instance().ToggleWindow(c.opens, false, DisableMode::None, false);
        Frames(1);
    }
}

TEST_F(StoreWindows, ARefusedPurchaseSaysSoAndChangesNothing) {
    Open("StoreModalBoosters", DisableMode::None);
    EXPECT_EQ(driver.Click(std::string(kModalBoosters) + "/booster_answer_3/Buy"), "");
    Frames(0.2);
    // An error other than purchase/insufficient leads to a message, not to a currency modal.
    Answer(SentOf("purchase/buy").back(), {{"error", "purchase/invalid"}});
    Frames(1);
    EXPECT_TRUE(driver.IsVisible("Message"));
    EXPECT_TRUE(driver.TextShown("That purchase did not go through. Please try again in a moment."));
    EXPECT_EQ(driver.Text("StoreModalBoosters/Panel/Balances/Gems/Count"), "40");
    // A successful reply such as the one above carries 10 gems and 4 skips, so 40 and 1 show that
    // neither balance moved.
    EXPECT_EQ(profile->skips, 1);
}

// Walks three ways back in one run: from a modal over the store, from the store and a modal that
// replaced the main menu, and from a modal over a battle. Each part starts from the screen the one
// before it left.
TEST_F(StoreWindows, ClosingGoesBackToTheScreenTheStoreWasOpenedOver) {
    Open("Store");
    ASSERT_TRUE(StoreWindow::OpenFor(StoreItemKind::Gems));
    Frames(1);
    EXPECT_EQ(driver.Click("StoreModalGems/Panel/Close"), "");
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("StoreModalGems"));
    EXPECT_TRUE(driver.IsVisible("Store")) << "back to the store";

    EXPECT_EQ(driver.Click("Store/Panel/Back"), "");
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("Store"));
    EXPECT_TRUE(driver.IsVisible("MainMenu")) << "the store took the main menu's place";

    // As the menu opens a modal in its place; closed at once, while the menu's group still fades out.
    UIManager::Instance().ToggleWindow("StoreModalGems", true, DisableMode::Others, true, 0.5f);
    // Four frames, short of the 0.5 passed to the toggle. Waiting longer would let the fade finish
    // and lose the case being tested.
    Frames(0.4);
    EXPECT_EQ(driver.Click("StoreModalGems/Panel/Close"), "");
    Frames(1);
    EXPECT_TRUE(driver.IsVisible("MainMenu")) << "back to the menu, whose group had not quite faded out";
    EXPECT_FALSE(driver.IsVisible("StoreModalGems"));

    Open("Battle");
    // A booster kind leads to the shared booster modal, while Gems above leads to a modal of its
    // own.
    ASSERT_TRUE(StoreWindow::OpenFor(StoreItemKind::BoosterSurvey));
    Frames(1);
    EXPECT_TRUE(driver.IsVisible("StoreModalBoosters"));
    EXPECT_TRUE(driver.IsVisible("Battle")) << "opened over the screen";
    EXPECT_EQ(driver.Click("StoreModalBoosters/Panel/Close"), "");
    Frames(1);
    EXPECT_TRUE(driver.IsVisible("Battle"));
    // Closing must return to the battle itself and not fall back to the main menu.
    EXPECT_FALSE(driver.IsVisible("MainMenu"));
}

TEST_F(StoreWindows, MembersSeeTheTimeTheirMembershipHasLeft) {
    Open("Store");
    EXPECT_FALSE(driver.IsVisible("Store/Panel/List/Content/Plus"));
    UIManager::Instance().ToggleWindow("Store", false);
    Frames(1);

    // The extra 1,000 ms are used up by the second that Open runs: 43.5 s are left when the expiry
    // is set and 42.5 s when the text is read.
    profile->plusExpiry = Profile::DateTime{std::chrono::milliseconds(time->UnixMillis() + 42'500 + 1'000)};
    Open("Store");
    EXPECT_TRUE(driver.IsVisible("Store/Panel/List/Content/Plus"));
    EXPECT_EQ(driver.Text("Store/Panel/List/Content/Plus/Time"), "Sparq+ Membership Active!\n\n42.5s");
    // Fifty seconds run past the 42.5 that were left. The row stays until the store is opened
    // again, so it does not vanish under the player.
    Frames(50);
    EXPECT_TRUE(driver.IsVisible("Store/Panel/List/Content/Plus")) << "it ended while the store was open";
    // Searching backwards from position 0 can match only at the start, so this checks the heading
    // and leaves the text after it open.
    EXPECT_EQ(driver.Text("Store/Panel/List/Content/Plus/Time")->rfind("Sparq+ Membership Active!\n\n", 0),
              0u);
    UIManager::Instance().ToggleWindow("Store", false);
    Frames(1);
    Open("Store");
    EXPECT_FALSE(driver.IsVisible("Store/Panel/List/Content/Plus")) << "hidden at the next opening";
}

}  // namespace
