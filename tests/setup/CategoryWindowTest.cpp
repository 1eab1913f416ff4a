// Category games on their shipped layouts: the featured category (asked for only when none is known or
// its period has ended), the list with the featured entry first and its countdown, the membership
// marks, bad entries and replies, and "CategoryGame" with its membership test and its queue.
#include "SetupFixture.h"

#include "http/TestPicture.h"
#include "match/TriviaManager.h"
#include "setup/CategoryGameWindow.h"
#include "setup/CategoryWindow.h"
#include "setup/SetupComponents.h"
#include "setup/UtcTime.h"

#include <date/date.h>
#include <fmt/format.h>

using namespace std::chrono_literals;

namespace {

// Plays the server's side against the category windows on a scene whose time the tests advance.
// SetUp loads the layouts and answers the trivia manager's first request, so each test starts with
// a known category list. A test then either sets the featured category in the manager or lets the
// opening window ask for it, answers what was sent, and runs the scene so the windows can take up
// the result. The manager's state outlives a window's closing, so loops over cases set it again
// before each opening.
class CategoryWindowTest : public Testing::SetupFixture {
  protected:
    void SetUp() override {
        // The base comes first, since the scene used below is its own. Component types are
        // registered before the layouts that use them are loaded.
        SetupFixture::SetUp();
        RegisterSetupComponents();
        for (const char* file : {"Category.json", "CategoryGame.json", "Queue.json"}) scene.LoadShipped(file);
        // Called for its effect: creating the manager sends the request that the next line checks.
        TriviaManager::Instance();
        ASSERT_EQ(Sent().back()["type"], "game/categories");
        Answer("game/categories",
               {{"categories",
                 {{{"id", 1}, {"title_en", "Geography"}, {"desc_en", "Countries and capitals."}},
                  {{"id", 2}, {"title_en", "History"}, {"desc_en", "Kings, wars and inventions."}},
                  {{"title_en", "No id"}},
                  {{"id", 3}, {"title_en", "Science"}, {"desc_en", "Atoms and stars."}}}}});
        // The manager keeps the entry without an id; it is the window that leaves it out, which is
        // why the tests see three entries and not four.
        ASSERT_EQ(Trivia().categories.size(), 4u);
    }
    static TriviaManager& Trivia() { return TriviaManager::Instance(); }
    static std::string InAnHour() { return Text(UtcTime::Now() + 1h); }
    static std::string Text(UtcTime::Instant instant) {
        // Without the floor the seconds would be printed with their fraction. Half past a second
        // is thus written as the whole second before it.
        return date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(instant));
    }

    void Open(const std::string& id = "Category") {
        scene.Manager().ToggleWindow(id, true, Quarvel::UI::DisableMode::None, true, 0.5f);
        // Runs for as long as the 0.5 handed to ToggleWindow, so tests find the window fully open.
        Run(0.5);
    }
    void Close(const std::string& id = "Category") {
        scene.Manager().ToggleWindow(id, false, Quarvel::UI::DisableMode::None, false);
        Run(0.125);
    }
    CategoryWindow& List() { return *scene.Manager().GetWindow<CategoryWindow>("Category"); }
    // The names of the entries on screen, top first, with "*" for the featured mark and "+" for the
    // membership mark.
    std::vector<std::string> Entries() {
        std::vector<std::string> shown;
        for (const auto& entry : List().entries) {
            auto* object = entry.Get();
            // An entry may have been destroyed since the list was built, so its handle can be
            // empty or its node already marked as destroyed; neither counts as on screen.
            if (!object || object->GetNode().IsDestroyed()) continue;
            std::string text = object->label->Text();
            // Looks at the whole chain of parents, so a mark inside a hidden parent does not count
            // as shown.
            if (object->featureIcon->ActiveInHierarchy()) text += " *";
            if (object->plusIcon->ActiveInHierarchy()) text += " +";
            shown.push_back(text);
        }
        return shown;
    }
    // Counts from the start of the test, so a loop over cases has to compare with the count before
    // its own opening.
    std::size_t FeaturedRequests() const { return Sent("category/featured").size(); }
};

TEST_F(CategoryWindowTest, TheFeaturedCategoryComesFirstWithItsCountdownAndTheOthersCarryTheMembershipMark) {
    Open();
    ASSERT_EQ(FeaturedRequests(), 1u);
    const auto now = UtcTime::Now();
    // The expiration is sent in whole seconds. Starting at a fraction, say 0.4, would lose that
    // much from the 3666 seconds and could shift the countdown by one.
    scene.time->Advance(std::chrono::ceil<std::chrono::seconds>(now) - now);  // on a whole second
    Answer("category/featured", {{"category", 2}, {"expiration", Text(UtcTime::Now() + 3666s)}});
    Run(0.125);
    // The featured entry moves to the front and the others keep the server's order.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"History *", "Geography +", "Science +"}))
        << "the entry without an id is left out";
    auto* featured = List().entries.front().Get();
    // 3666 - 0.125 leaves 3665.875 seconds, shown rounded down as 3600 + 60 + 5. Two seconds later
    // 3663.875 gives 1h 1m 3s.
    EXPECT_EQ(featured->featureLabel->Text(), "1h 1m 5s") << "an eighth of a second later";
    Run(2);
    EXPECT_EQ(featured->featureLabel->Text(), "1h 1m 3s") << "the countdown runs each frame";
    EXPECT_EQ(List().entries.back()->featureLabel->Text(), "");
}

TEST_F(CategoryWindowTest, TheServerIsAskedAgainOnlyWhenTheFeaturedPeriodHasEnded) {
    struct Case {
        const char* what;
        std::chrono::milliseconds endsIn;
        bool asks;
    };
    // Ten seconds outlast the 0.625 that opening and rendering take, so the period cannot end
    // midway through the first case.
    const Case cases[] = {{"still running", 10s, false}, {"ended a second ago", -1s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly in the manager, as if an earlier reply had brought it, so the opening finds
        // a category already known.
        Trivia().featuredCategory = Trivia().GetCategory(3);
        Trivia().featuredExpiration = UtcTime::Now() + c.endsIn;
        const auto asked = FeaturedRequests();
        Open();
        EXPECT_EQ(FeaturedRequests() - asked, c.asks ? 1u : 0u);
        if (c.asks) Answer("category/featured", {{"category", 1}, {"expiration", InAnHour()}});
        Run(0.125);
        // Where the server was asked, its category 1 replaces Science; otherwise Science stays in
        // front.
        EXPECT_EQ(Entries().front(), c.asks ? "Geography *" : "Science *");
        EXPECT_EQ(Entries().size(), 3u) << "one entry per category, none left from an earlier opening";
        Close();
    }
}

TEST_F(CategoryWindowTest, RepliesWithoutAUsableCategoryLeaveTheFeaturedState) {
    struct Case {
        const char* what;
        nlohmann::json reply;  // "type" and "data", or "error"
        std::string first;
    };
    // The first three replies leave Science in front although its period is over. An id that is
    // not in the list leaves no featured entry in front, so the server's order shows and Geography
    // leads. An unreadable expiration does not keep its category from being taken.
    const Case cases[] = {
        {"an error", {{"error", "server/error"}}, "Science *"},
        {"no data (no questions on the server)", {{"type", "category/featured"}}, "Science *"},
        {"a mistyped category",
         {{"type", "category/featured"}, {"data", {{"category", "two"}}}},
         "Science *"},
        {"a category not in the list",
         {{"type", "category/featured"}, {"data", {{"category", 99}, {"expiration", InAnHour()}}}},
         "Geography +"},
        {"an unreadable expiration",
         {{"type", "category/featured"}, {"data", {{"category", 2}, {"expiration", "tomorrow"}}}},
         "History *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Trivia().featuredCategory = Trivia().GetCategory(3);
        // Already over, so opening the window sends the request that the reply below answers.
        Trivia().featuredExpiration = UtcTime::Now() - 1s;
        Open();
        nlohmann::json reply = c.reply;
        // The reply has to carry the id of the request it answers. This relies on the featured
        // request being the last message sent, and on the copy, since the cases are const.
        reply["id"] = Sent().back()["id"];
        Receive(reply);
        Run(0.125);
        ASSERT_EQ(Entries().size(), 3u) << "the list is rendered in any case";
        EXPECT_EQ(Entries().front(), c.first);
        Close();
    }
}

TEST_F(CategoryWindowTest, APictureThatArrivesAfterItsEntryWasRebuiltLandsOnlyInTheLiveEntry) {
    // Featuring category 1 puts it first in the list, so download 0 belongs to the front entry.
    // The running period keeps the window from asking for another.
    Trivia().featuredCategory = Trivia().GetCategory(1);
    Trivia().featuredExpiration = UtcTime::Now() + 1h;
    Open();
    ASSERT_EQ(https->requests.size(), 3u);
    EXPECT_EQ(https->requests[0].request.url, "https://localhost:8080/image/category/1");
    Close();
    Open();  // the first entries are gone; the downloads under way answer the new ones
    Run(0.125);
    EXPECT_EQ(https->requests.size(), 3u) << "a download under way is not asked for twice";
    // This download was started for an entry that no longer exists; its picture must reach the
    // entry that took its place.
    https->Succeed(0, Testing::TestPng(4, 4));
    auto* entry = List().entries.front().Get();
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->image->picture);
    EXPECT_TRUE(entry->image->GetNode().ActiveInHierarchy()) << "the picture shows over its placeholder";
    EXPECT_FALSE(List().entries.back()->image->GetNode().ActiveInHierarchy()) << "still waiting for its own";
}

TEST_F(CategoryWindowTest, AnEntryOpensItsGameWhichOffersPlayOnlyToTheFeaturedOrMembers) {
    struct Case {
        const char* what;
        int category;
        bool member;
        bool plays;
    };
    const Case cases[] = {
        {"the featured category", 2, false, true},
        {"another category, without membership", 1, false, false},
        {"another category, as a member", 1, true, true},
    };
    Trivia().featuredCategory = Trivia().GetCategory(2);
    Trivia().featuredExpiration = UtcTime::Now() + 1h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A day ahead or a day behind, set before the list opens so that both windows see the same
        // membership.
        Local()->plusExpiry = UtcTime::Now() + (c.member ? 24h : -24h);
        Open();
        // The entries' nodes are named after the category id and not after their position, so the
        // path holds even though the featured entry comes first.
        ASSERT_EQ(scene.driver.Click(fmt::format("Category/Panel/List/Content/Entry{}", c.category)), "");
        Run(0.5);
        ASSERT_TRUE(IsOpen("CategoryGame"));
        const auto* category = Trivia().GetCategory(c.category).get();
        EXPECT_EQ(scene.driver.Text("CategoryGame/Panel/Header"), category->name);
        EXPECT_EQ(scene.driver.Text("CategoryGame/Panel/Body/Description"), category->desc);
        EXPECT_EQ(scene.driver.IsVisible("CategoryGame/Panel/Play/Random"), c.plays);
        // Exactly one of the two is offered: whoever may not play sees the membership button
        // instead.
        EXPECT_EQ(scene.driver.IsVisible("CategoryGame/Panel/Plus"), !c.plays);
        // Both windows are closed so that the next case starts from the list again.
        Close("CategoryGame");
        Close();
    }
}

TEST_F(CategoryWindowTest, TheCategoryQueueSendsModeFourWithTheCategoryAndOpensTheQueue) {
    Trivia().featuredCategory = Trivia().GetCategory(3);
    Trivia().featuredExpiration = UtcTime::Now() + 1h;
    // The list is bypassed here, so the window has to be given its category by hand before it
    // opens.
    scene.Manager().GetWindow<CategoryGameWindow>("CategoryGame")->Render(Trivia().GetCategory(3));
    Open("CategoryGame");
    ASSERT_EQ(scene.driver.Click("CategoryGame/Panel/Play/Random"), "");
    EXPECT_EQ(Sent().back()["type"], "matchmaking/queue");
    // The whole object is compared, so an extra field in the request would fail as well.
    EXPECT_EQ(Sent().back()["data"], nlohmann::json({{"mode", 4}, {"category", 3}}));
    Answer("matchmaking/queued", {{"tickets", 2}, {"lastTicket", "2026-01-01T00:10:00Z"}});
    Run(0.5);
    EXPECT_TRUE(IsOpen("Queue"));
    // The reply's ticket count is taken over into the local player.
    EXPECT_EQ(Local()->tickets, 2);
}

}  // namespace
