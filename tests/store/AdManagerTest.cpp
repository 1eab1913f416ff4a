// AdManager with a fake ad service and a fake presenter: what is loaded, what each request hears,
// what is reported to the service, and that balances change only through the server's push.
#include "app/GameComponents.h"
#include "platform/core/Paths.h"
#include "platform/render/FrameLoop.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiScene.h"
#include "shell/UIManager.h"
#include "social/MainMenuWindow.h"
#include "store/AdManager.h"
#include "store/AdServiceBackend.h"
#include "store/StoreFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>

namespace Testing {
namespace {

// Holds each request until the test answers it, so every ordering can be played.
class FakeAdBackend : public AdBackend {
  public:
    struct PendingLoad {
        AdUnit unit;
        std::function<void(AdLoadResult)> done;
    };
    // Calls nothing back, so a unit stays in the Loading state until the test answers it.
    void Load(AdUnit unit, std::function<void(AdLoadResult)> onDone) override {
        loads.push_back({unit, std::move(onDone)});
    }
    // Records the claim and accepts it at once, before returning, so tests can look at `watched`
    // right after an ad closes.
    void ReportWatched(const AdCreative& ad, const AdRewardClaim& claim,
                       std::function<void(bool)> onDone) override {
        watched.push_back({ad.id, claim});
        onDone(true);
    }
    // Answers the oldest load of `unit`.
    void Answer(AdUnit unit, AdLoadResult::Outcome outcome, const std::string& id = "ad-1") {
        for (auto it = loads.begin(); it != loads.end(); ++it) {
            if (it->unit != unit) continue;
            // The callback is moved out and its entry erased before the call. Calling it can lead
            // to a new Load, whose push_back would invalidate the iterator, and the new entry must
            // not be mistaken for the one being answered.
            auto done = std::move(it->done);
            loads.erase(it);
            AdLoadResult result;
            result.outcome = outcome;
            result.ad.id = id;
            result.error = outcome == AdLoadResult::Outcome::Error ? "connection refused" : "";
            done(std::move(result));
            return;
        }
        FAIL() << "no load of " << AdUnitName(unit) << " waiting";
    }
    // Counts just the loads still waiting, since Answer erases what it serves. A result of 1 after
    // an answer therefore means that a new load was started.
    int LoadsOf(AdUnit unit) const {
        int n = 0;
        for (const auto& load : loads) n += load.unit == unit;
        return n;
    }

    // Kept in order of arrival. After SetUp the rewarded load is at the front and the interstitial
    // one at the back, which the window tests rely on when they take entries directly.
    std::deque<PendingLoad> loads;
    std::vector<std::pair<std::string, AdRewardClaim>> watched;
};

// Puts the process-wide AdManager between two fakes: the backend decides when an ad arrives, the
// presenter when it closes. A test plays a request by calling Answer, then Request, then `close`
// with whether the ad was watched to its end, and reads `heard`, `shown` and `backend->watched`.
class AdManagerTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        Player::Instance().database.online.token = "secret-token";
        Ads().SetPresenter([this](const AdCreative& ad, bool rewarded, std::function<void(bool)> onClosed) {
            shown.push_back({ad.id, rewarded});
            close = std::move(onClosed);
        });
        // Setting the backend starts the loads of both units, so it comes last, when the token and
        // the presenter are in place.
        Ads().SetBackend(backend);
    }
    void TearDown() override {
        // AdManager outlives the test, and its presenter holds `this`. It is reset before the base
        // fixture is taken down.
        Ads().Reset();
        StoreFixture::TearDown();
    }
    static AdManager& Ads() { return AdManager::Instance(); }

    // Makes a request of `unit`; what its completion heard (nothing yet, or true/false) lands in `heard`.
    void Request(AdUnit unit) {
        // Forgets the previous answer, so that a request still waiting cannot pass for one that
        // was answered.
        heard.reset();
        auto done = [this](bool ok) { heard = ok; };
        if (unit == AdUnit::Rewarded)
            Ads().ShowRewardedAd("7", R"({"offer":"gems","platform":"android"})", done);
        else
            Ads().ShowInterstitial(done);
    }

    std::shared_ptr<FakeAdBackend> backend = std::make_shared<FakeAdBackend>();
    std::vector<std::pair<std::string, bool>> shown;
    std::function<void(bool)> close;
    std::optional<bool> heard;
};

TEST_F(AdManagerTest, BothUnitsLoadAtOnceAndAShowReloadsTheUnit) {
    EXPECT_EQ(backend->LoadsOf(AdUnit::Rewarded), 1);
    EXPECT_EQ(backend->LoadsOf(AdUnit::Interstitial), 1);
    // The interstitial is answered while the rewarded load keeps waiting: the two units move
    // through their states independently.
    backend->Answer(AdUnit::Interstitial, AdLoadResult::Outcome::Loaded, "first");
    EXPECT_EQ(Ads().GetState(AdUnit::Interstitial), AdManager::State::Loaded);

    Request(AdUnit::Interstitial);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(std::string("first"), false));
    EXPECT_EQ(Ads().GetState(AdUnit::Interstitial), AdManager::State::Showing);
    EXPECT_FALSE(heard) << "told before the ad closed";

    // Closing does two things in one call: the waiting request hears its answer, and the unit
    // starts loading its next ad.
    close(true);
    EXPECT_EQ(heard, true);
    EXPECT_TRUE(backend->watched.empty()) << "an interstitial rewards nobody";
    // The next one is on its way, and is shown once it has come.
    EXPECT_EQ(Ads().GetState(AdUnit::Interstitial), AdManager::State::Loading);
    backend->Answer(AdUnit::Interstitial, AdLoadResult::Outcome::Loaded, "second");
    Request(AdUnit::Interstitial);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].first, "second");
}

// Every way a request can end without an ad: each is answered false at once and shows nothing.
TEST_F(AdManagerTest, ARequestWithoutALoadedAdHearsFalseAtOnce) {
    struct Case {
        const char* name;
        std::optional<AdLoadResult::Outcome> load;  // none: still loading
        AdManager::State state;
        const char* logged;
    };
    const Case cases[] = {
        {"still loading", std::nullopt, AdManager::State::Loading, "Rewarded Ad Not Ready: Loading"},
        {"no fill", AdLoadResult::Outcome::NoFill, AdManager::State::NoFill, "No rewarded advertisement"},
        {"error", AdLoadResult::Outcome::Error, AdManager::State::Failed, "connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend starts both units over, so a case does not inherit the state of the one
        // before. The fixture's pointer is replaced in the same step, so Answer and LoadsOf look
        // at the backend in use.
        Ads().SetBackend(backend = std::make_shared<FakeAdBackend>());
        if (c.load) backend->Answer(AdUnit::Rewarded, *c.load);
        EXPECT_EQ(Ads().GetState(AdUnit::Rewarded), c.state);
        Request(AdUnit::Rewarded);
        EXPECT_EQ(heard, false);
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(backend->watched.empty());
        EXPECT_TRUE(log.Mentions(c.logged));
        // A unit that found nothing tries again on the request, and the one after it is served.
        if (c.load) {
            // Answer took the first load out of the queue, so this one was started by the refused
            // request. That request still hears false: it starts a load but does not wait for it.
            EXPECT_EQ(backend->LoadsOf(AdUnit::Rewarded), 1);
            backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Loaded);
            Request(AdUnit::Rewarded);
            EXPECT_EQ(shown.size(), 1u);
            close(false);
            // The next case expects that nothing has been shown yet.
            shown.clear();
        }
    }
}

TEST_F(AdManagerTest, OnlyARewardedAdWatchedToItsEndIsReported) {
    backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Loaded, "early");
    Request(AdUnit::Rewarded);
    close(false);
    EXPECT_EQ(heard, false);
    EXPECT_TRUE(backend->watched.empty()) << "closed early, yet reported";

    // There is a load to answer here because closing the first ad, even early, started the next
    // one.
    backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Loaded, "full");
    Request(AdUnit::Rewarded);
    close(true);
    EXPECT_EQ(heard, true);
    ASSERT_EQ(backend->watched.size(), 1u);
    EXPECT_EQ(backend->watched[0].first, "full");
    // User and data are what Request passed in, while the token comes from the player's saved
    // login set in SetUp. The data text must arrive unchanged.
    EXPECT_EQ(backend->watched[0].second.userId, "7");
    EXPECT_EQ(backend->watched[0].second.token, "secret-token");
    EXPECT_EQ(backend->watched[0].second.data, R"({"offer":"gems","platform":"android"})");
    EXPECT_FALSE(log.Mentions("secret-token"));
    // Reporting credits nothing on the client: that is the server's push.
    EXPECT_EQ(profile->gems, 40);
}

TEST_F(AdManagerTest, ASecondRequestWhileOneIsShowingLeavesTheFirstItsAnswer) {
    backend->Answer(AdUnit::Interstitial, AdLoadResult::Outcome::Loaded);
    std::vector<std::pair<int, bool>> answers;
    Ads().ShowInterstitial([&](bool ok) { answers.push_back({1, ok}); });
    Ads().ShowInterstitial([&](bool ok) { answers.push_back({2, ok}); });
    // The second request is refused on the spot, so its answer comes before the first one's: {2,
    // false}, then {1, true} after the close. A single shared callback slot would lose the first
    // request here.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(2, false));
    close(true);
    EXPECT_EQ(answers.back(), std::make_pair(1, true));
}

TEST_F(AdManagerTest, WithoutAServiceOrWindowNothingWaits) {
    // The ad does load, but with no presenter there is nothing to show it, so the request must end
    // at once instead of waiting for a close that cannot come.
    Ads().SetPresenter(nullptr);
    backend->Answer(AdUnit::Interstitial, AdLoadResult::Outcome::Loaded);
    Request(AdUnit::Interstitial);
    EXPECT_EQ(heard, false);

    // With no service left, a request is answered false as well. The fake still holds the callback
    // of the load made before the reset.
    Ads().Reset();
    Request(AdUnit::Rewarded);
    EXPECT_EQ(heard, false);
    // A late answer of the old service changes nothing.
    backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Loaded);
    EXPECT_EQ(Ads().GetState(AdUnit::Rewarded), AdManager::State::NotCreated);
}

TEST_F(AdManagerTest, TheRewardPushReplacesTheBalances) {
    AdManager::Instance();
    int changed = 0;
    const int listener = Store().OnBalancesChanged.Subscribe([&] { ++changed; });
    profile->gems = 900;  // higher than the server's: the push still wins
    sockets->Last()->Receive(R"({"type":"ad/rewarded","data":{"gems":50,"tickets":6,"user":7}})");
    // Receive only hands the message to the fake socket; the checks come after Drain has let it be
    // processed.
    Drain();
    EXPECT_EQ(profile->gems, 50);
    EXPECT_EQ(profile->tickets, 6);
    EXPECT_EQ(changed, 1) << "the open store shows the new balances";
    // A server that does not name the player is taken at its word.
    sockets->Last()->Receive(R"({"type":"ad/rewarded","data":{"gems":0,"tickets":7}})");
    Drain();
    EXPECT_EQ(profile->gems, 0);
    EXPECT_EQ(profile->tickets, 7);
    // The listener refers to a local variable, so it must be gone before the test returns.
    Store().OnBalancesChanged.Unsubscribe(listener);
}

// A push that cannot be the player's true balances credits nothing: it is logged, and the balances
// are asked for again.
TEST_F(AdManagerTest, ABadRewardPushIsRefusedAndTheBalancesReloaded) {
    AdManager::Instance();
    struct Case {
        const char* what;
        const char* data;
        const char* logged;
    };
    // A refused push must change neither balance, even when just one field is bad:
    // {"gems":50,"tickets":-1} may not set gems to 50. The user id has to be a number, so "7" as
    // text is refused although the player is 7. 4294967296 is 2 to the 32nd, which would become 0
    // if cut to 32 bits and wipe out the gems.
    const Case cases[] = {
        {"another player's", R"({"user":8,"gems":999,"tickets":99})", "another player"},
        {"a player id as text", R"({"user":"7","gems":999,"tickets":99})", "another player"},
        {"negative gems", R"({"gems":-10,"tickets":6})", "\"gems\" is negative"},
        {"negative tickets", R"({"gems":50,"tickets":-1})", "\"tickets\" is negative"},
        {"no tickets", R"({"gems":999})", "\"tickets\" is missing"},
        {"no gems", R"({"tickets":99})", "\"gems\" is missing"},
        {"empty", R"({})", "carries no balances"},
        {"no data at all", R"(null)", "carries no balances"},
        {"gems as text", R"({"gems":"999","tickets":6})", "\"gems\" is missing or not a whole number"},
        {"a fraction", R"({"gems":10.5,"tickets":6})", "\"gems\" is missing or not a whole number"},
        {"a boolean", R"({"gems":50,"tickets":true})", "\"tickets\" is missing or not a whole number"},
        {"gems as an object", R"({"gems":{"n":1},"tickets":6})", "\"gems\" is missing"},
        {"beyond 32 bits", R"({"gems":4294967296,"tickets":6})", "\"gems\" is missing or not a whole number"},
        {"huge", R"({"gems":1e300,"tickets":6})", "\"gems\" is missing or not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same words, so lines from an earlier case would satisfy the
        // check of a later one.
        log.Clear();
        // Earlier cases have asked for balances too, so the check is for exactly one more request
        // than before.
        const std::size_t loads = SentOf("account/load").size();
        sockets->Last()->Receive(std::string(R"({"type":"ad/rewarded","data":)") + c.data + "}");
        Drain();
        // 40 gems and 5 tickets are the fixture's starting balances. They hold through the whole
        // loop because no case may change them.
        EXPECT_EQ(profile->gems, 40);
        EXPECT_EQ(profile->tickets, 5);
        EXPECT_TRUE(log.Mentions("Advertisement reward refused")) << c.logged;
        EXPECT_TRUE(log.Mentions(c.logged));
        EXPECT_EQ(SentOf("account/load").size(), loads + 1) << "the balances are asked for again";
    }
}

}  // namespace
}  // namespace Testing

namespace Testing {
namespace {

// The HTTPS backend against the fake client: what each answer of the service becomes.
class AdServiceBackendTest : public ProfileFixture {
  protected:
    // Empty when the service has not called back by the time its request is answered, for example
    // because it went on to fetch a picture. The reference captured by the callback points at a
    // local, so this fits loads that finish within the call.
    std::optional<AdLoadResult> LoadWith(Platform::HttpsResponse answer) {
        std::optional<AdLoadResult> result;
        service.Load(AdUnit::Rewarded, [&](AdLoadResult r) { result = std::move(r); });
        // The fake keeps its earlier requests, so the newest one is at the end of the list.
        const std::size_t first = https->requests.size() - 1;
        // The app's id goes with every ad request, as a query value.
        EXPECT_EQ(https->requests[first].request.url,
                  "https://127.0.0.1:8090/ad/rewarded?app=vorlo%20dev%26ads");
        https->Answer(first, std::move(answer));
        return result;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

    // Both arguments are awkward on purpose. The trailing slash must not double in "/ad/rewarded",
    // and the id "vorlo dev&ads" has to become "vorlo%20dev%26ads", since a bare & would end the
    // query value after "dev".
    AdServiceBackend service{"https://127.0.0.1:8090/", "vorlo dev&ads"};
};

TEST_F(AdServiceBackendTest, AnswersBecomeAdsNoFillOrErrors) {
    struct Case {
        const char* what;
        Platform::HttpsResponse answer;
        AdLoadResult::Outcome outcome;
    };
    // Status 204 is the normal answer for no ad and is kept apart from failures. Status 0 carries
    // a connection error instead of an HTTP answer. A missing id or an absurd length of 1e9
    // seconds makes the ad an error, while a missing picture does not: the ad is still loaded
    // without one.
    const Case cases[] = {
        {"no fill", {204, {}, ""}, AdLoadResult::Outcome::NoFill},
        {"service down", {0, {}, "Couldn't connect to server"}, AdLoadResult::Outcome::Error},
        {"not JSON", {200, Bytes("<html>"), ""}, AdLoadResult::Outcome::Error},
        {"no id", {200, Bytes(R"({"seconds":5})"), ""}, AdLoadResult::Outcome::Error},
        {"endless", {200, Bytes(R"({"id":"a","seconds":1e9})"), ""}, AdLoadResult::Outcome::Error},
        {"no picture",
         {200, Bytes(R"({"id":"a","seconds":5,"headline":"Hi"})"), ""},
         AdLoadResult::Outcome::Loaded},
        {"picture elsewhere",
         {200, Bytes(R"({"id":"a","seconds":5,"picture":"https://x.example/p.png"})"), ""},
         AdLoadResult::Outcome::Loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = https->requests.size();
        const auto result = LoadWith(c.answer);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, c.outcome);
        // The one request is the ad itself. In the "picture elsewhere" case this shows that a full
        // address on another host is not followed.
        EXPECT_EQ(https->requests.size(), before + 1) << "nothing else fetched";
    }
}

TEST_F(AdServiceBackendTest, TheAdsPictureComesFromTheSameServiceAndReportingSendsTheClaim) {
    std::optional<AdLoadResult> result;
    service.Load(AdUnit::Interstitial, [&](AdLoadResult r) { result = std::move(r); });
    https->Succeed(0, Bytes(R"({"id":"i-1","seconds":3,"headline":"Quiz","picture":"/ad/picture/1.png"})"));
    // The ad's JSON alone does not finish the load. The callback waits for the second request, so
    // a loaded ad can be shown without further fetching.
    EXPECT_FALSE(result) << "loaded before its picture";
    ASSERT_EQ(https->requests.size(), 2u);
    EXPECT_EQ(https->requests[1].request.url, "https://127.0.0.1:8090/ad/picture/1.png");
    // The bytes are no real image and come through as they are, so the backend does not decode the
    // picture.
    https->Succeed(1, Bytes("PNG"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ad.id, "i-1");
    EXPECT_EQ(result->ad.seconds, 3);
    EXPECT_EQ(result->ad.picture, Bytes("PNG"));

    std::optional<bool> accepted;
    service.ReportWatched(result->ad, {"7", "tok", R"({"offer":"ticket"})"}, [&](bool ok) { accepted = ok; });
    // Request 0 was the ad and request 1 its picture, so the report is number 2.
    const auto& post = https->requests[2].request;
    EXPECT_EQ(post.url, "https://127.0.0.1:8090/ad/watched");
    // Collected into a map, so the order of the form parts does not matter but a missing or extra
    // field name does.
    std::map<std::string, std::string> fields;
    for (const auto& part : post.parts) fields[part.name] = part.value;
    EXPECT_EQ(fields,
              (std::map<std::string, std::string>{
                  {"id", "i-1"}, {"user", "7"}, {"token", "tok"}, {"data", R"({"offer":"ticket"})"}}));
    // A refusal by the service reaches the caller as false, not as a lost callback.
    https->Answer(2, {409, {}, "HTTP 409"});
    EXPECT_EQ(accepted, false);
}

}  // namespace
}  // namespace Testing

using Quarvel::UI::UIManager;

namespace Testing {
namespace {

// The shipped phone scene's "Ad" window, shown by AdManager on the fake clock.
class AdWindowTest : public AdManagerTest {
  protected:
    // The base SetUp installs the fake presenter first; registering the game's components
    // afterwards replaces it with the real window. Tests of this fixture therefore look at the
    // scene through the driver, and `close` is not used.
    void SetUp() override {
        AdManagerTest::SetUp();
        RegisterGameComponents();  // the window as presenter, the menu's offers
        scene.GetCanvas().SetScreenSize(1080, 2340);
        ASSERT_TRUE(scene.Load(Platform::Paths::Asset("ui/scenes/mobile.json"))) << scene.Errors().front();
        Frames(0.2);
    }
    void Frames(double seconds) {
        // Steps of 0.1 let timers and window changes run as they would over real frames. The small
        // tolerance absorbs rounding: ten additions of 0.1 give slightly less than 1, so without
        // it Frames(1) would run an eleventh frame.
        for (double done = 0; done < seconds - 1e-9; done += 0.1) {
            time->Advance(std::chrono::milliseconds(100));
            // The fake clock moves on by whole seconds in these tests, so the connection is given
            // a sign of life in each step.
            sockets->Last()->Receive("pong");
            loop.RunFrame(0.1);
        }
    }
    // Unlike Answer, this sets a headline and an exact duration for the countdown, and leaves the
    // picture empty so that the window shows its placeholder.
    AdLoadResult Ad(float seconds) {
        AdLoadResult result;
        result.outcome = AdLoadResult::Outcome::Loaded;
        result.ad = {"r-1", "Quiz Night", {}, seconds};
        return result;
    }

    Platform::UiScene scene;
    Platform::HeadlessRenderer renderer{1080, 2340};
    // The loop and the driver are built from the scene and the renderer, and members are
    // initialised in the order of declaration, so these two come after them.
    Platform::FrameLoop loop{scene.GetCanvas(), renderer};
    Platform::UiDriver driver{scene};
};

TEST_F(AdWindowTest, TheMenuOfferRunsTheCountdownThenTheCloseButtonEndsItWatched) {
    // The callback runs while its entry is still queued. That works because a Loaded answer starts
    // no new load, so the entry popped next is still the one just answered.
    backend->loads.front().done(Ad(3));
    backend->loads.pop_front();
    MainMenuWindow::Hooks().showRewardedAd("7", R"({"offer":"ticket","platform":"android"})");
    Frames(0.5);
    EXPECT_TRUE(driver.IsVisible("Ad/Panel/Headline"));
    EXPECT_EQ(driver.Text("Ad/Panel/Headline"), "Quiz Night");
    // The countdown rounds up: about 2.5 of the 3 seconds are left here and it reads 3, and a
    // second later about 1.5 are left and it reads 2. It passes zero during the next two seconds,
    // when Close takes the place of Skip.
    EXPECT_EQ(driver.Text("Ad/Panel/Countdown/Text"), "3");
    EXPECT_FALSE(driver.IsVisible("Ad/Panel/Close")) << "closable before the countdown ended";
    EXPECT_TRUE(driver.IsVisible("Ad/Panel/Skip"));
    Frames(1);
    EXPECT_EQ(driver.Text("Ad/Panel/Countdown/Text"), "2");
    Frames(2);
    ASSERT_TRUE(driver.IsVisible("Ad/Panel/Close"));
    EXPECT_FALSE(driver.IsVisible("Ad/Panel/Skip")) << "nothing left to skip";
    EXPECT_TRUE(backend->watched.empty()) << "reported before it was closed";
    EXPECT_EQ(driver.Click("Ad/Panel/Close"), "");
    Frames(0.5);
    EXPECT_FALSE(driver.IsVisible("Ad/Panel/Headline"));
    ASSERT_EQ(backend->watched.size(), 1u);
    EXPECT_EQ(backend->watched[0].second.data, R"({"offer":"ticket","platform":"android"})");
}

TEST_F(AdWindowTest, AnAdClosedBeforeItsCountdownEndedIsNotWatched) {
    backend->loads.back().done(Ad(5));  // the interstitial's
    backend->loads.pop_back();
    // This local hides the fixture's list of the same name. It holds nothing until the request is
    // answered.
    std::optional<bool> shown;
    AdManager::Instance().ShowInterstitial([&](bool ok) { shown = ok; });
    Frames(2);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(driver.IsVisible("Ad/Panel/Skip")) << "an interstitial cannot be skipped";
    EXPECT_TRUE(driver.IsVisible("Ad/Panel/Picture/Placeholder")) << "no picture came with it";
    // Hides the window from outside, as navigation might, with about 3 of the 5 seconds left. The
    // request must still hear an answer, or it would wait forever.
    UIManager::Instance().ToggleWindow("Ad", false);
    Frames(0.5);
    EXPECT_EQ(shown, false);

    // A rewarded ad may be skipped, for nothing.
    backend->loads.front().done(Ad(5));
    backend->loads.pop_front();
    shown.reset();
    AdManager::Instance().ShowRewardedAd("7", R"({"offer":"gems","platform":"android"})",
                                         [&](bool ok) { shown = ok; });
    // One second of five has passed, so Skip ends the ad well before it could count as watched.
    Frames(1);
    ASSERT_EQ(driver.Click("Ad/Panel/Skip"), "");
    Frames(0.5);
    EXPECT_FALSE(driver.IsVisible("Ad/Panel/Headline"));
    EXPECT_EQ(shown, false);
    EXPECT_TRUE(backend->watched.empty());
}

// The store's watch-an-ad rows: each asks for its own offer, is off while no ad is ready or one is
// playing, and says so when none can be had.
TEST_F(AdWindowTest, TheStoresAdRowsFollowTheAdAndTheRewardShowsInTheBalances) {
    struct Case {
        const char* window;
        const char* row;
        const char* offer;
    };
    const Case cases[] = {
        {"Store", "Store/Panel/List/Content/FreeShelf/FreeGems", "gems"},
        {"Store", "Store/Panel/List/Content/FreeShelf/FreeTicket", "ticket"},
        {"StoreModalGems", "StoreModalGems/Panel/List/Content/FreeAd", "gems"},
        {"StoreModalTickets", "StoreModalTickets/Panel/List/Content/FreeAd", "ticket"},
    };
    auto& ui = UIManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string row = c.row;
        const std::string watch = row + "/Watch";
        // Later checks expect exactly one report, so those of the earlier rows are dropped.
        backend->watched.clear();
        ui.ToggleWindow(c.window, true, Quarvel::UI::DisableMode::Others);
        Frames(1);
        // Holds for the first row because SetUp started a load, and for later rows because
        // reopening the window at the end of the loop started one that was left unanswered.
        ASSERT_EQ(Ads().GetState(AdUnit::Rewarded), AdManager::State::Loading);
        EXPECT_EQ(driver.Text(watch + "/Text"), "Loading...");
        EXPECT_NE(driver.Click(watch), "") << "tappable while no ad is ready";

        backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Loaded);
        Frames(0.2);
        EXPECT_EQ(driver.Text(watch + "/Text"), "Watch ad");
        ASSERT_EQ(driver.Click(watch), "");
        Frames(0.5);
        EXPECT_TRUE(driver.IsVisible("Ad/Panel/Headline"));
        EXPECT_EQ(driver.Text(watch + "/Text"), "Playing...");
        EXPECT_FALSE(driver.Find(watch)->GetComponent<Platform::Button>()->IsInteractable())
            << "a second ad can be asked for while one plays";
        // Answer gives the ad no duration, so it runs for the default of AdCreative. This and the
        // half second before it must outlast that countdown for Close to be there.
        Frames(5);
        ASSERT_EQ(driver.Click("Ad/Panel/Close"), "");
        Frames(0.5);
        ASSERT_EQ(backend->watched.size(), 1u);
        // The four rows share one rewarded unit, so the data sent with the report is what tells a
        // gems offer from a ticket offer.
        EXPECT_EQ(backend->watched[0].second.data,
                  std::string(R"({"offer":")") + c.offer + R"(","platform":"android"})");
        EXPECT_EQ(driver.Text(watch + "/Text"), "Loading...") << "the next ad is on its way";

        // No fill, then the service out of reach: the row says so, and a tap looks again.
        backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::NoFill);
        Frames(0.2);
        EXPECT_EQ(driver.Text(row + "/Note"), "No ad to show right now.");
        // The tap lands on the label inside the button and must still reach the button.
        ASSERT_EQ(driver.Click(watch + "/Text"), "");
        EXPECT_EQ(backend->LoadsOf(AdUnit::Rewarded), 1);
        backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Error);
        Frames(0.2);
        EXPECT_EQ(driver.Text(row + "/Note"), "Can't reach the ad service.");
        EXPECT_EQ(driver.Text(watch + "/Text"), "Try again");
        // Opening a screen with the offer looks again too.
        ui.ToggleWindow(c.window, false, Quarvel::UI::DisableMode::None);
        Frames(1);
        ui.ToggleWindow(c.window, true, Quarvel::UI::DisableMode::Others);
        Frames(1);
        // The error left no load waiting, so this one comes from reopening the window. It also
        // serves as the waiting load for the next row.
        EXPECT_EQ(backend->LoadsOf(AdUnit::Rewarded), 1);
        ui.ToggleWindow(c.window, false, Quarvel::UI::DisableMode::None);
        Frames(1);
    }

    // The reward arrives with the server's push, and the open store shows it.
    ui.ToggleWindow("Store", true, Quarvel::UI::DisableMode::Others);
    Frames(1);
    sockets->Last()->Receive(R"({"type":"ad/rewarded","data":{"gems":60,"tickets":9,"user":7}})");
    Frames(0.2);
    EXPECT_EQ(driver.Text("Store/Panel/Balances/Gems/Count"), "60");
    EXPECT_EQ(driver.Text("Store/Panel/Balances/Tickets/Count"), "9");
}

// The main menu's free-ticket and free-gems offers: they say why when no ad can be had, and one tap
// on an offer with an ad ready shows exactly one ad for that offer.
TEST_F(AdWindowTest, TheMenusOffersSayWhenNoAdCanBeHadAndOneTapShowsOneAd) {
    struct Case {
        const char* page;
        const char* title;
        const char* offer;
    };
    const Case cases[] = {
        {"MainMenu/Body/Stack/Featured/Pages/FreeTicket", "Free ticket", "ticket"},
        {"MainMenu/Body/Stack/Featured/Pages/FreeGems", "Free gems", "gems"},
    };
    // The offers sit on the menu's own pages, so the menu has to be open before their texts can
    // follow the ad's state.
    UIManager::Instance().ToggleWindow("MainMenu", true, Quarvel::UI::DisableMode::None);
    Frames(1);
    // Presses the button through its event, so the checks that a real click would make are done
    // here by hand. A failed ASSERT leaves only this lambda, not the test around it.
    auto tap = [&](const std::string& page) {
        auto* node = driver.Find(page);
        ASSERT_TRUE(node);
        auto* button = node->GetComponent<Platform::Button>();
        ASSERT_TRUE(button && button->IsInteractable());
        button->onClick.Invoke();  // the carousel may have the page off to one side
        Frames(0.2);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offer);
        const std::string page = c.page;
        backend->watched.clear();
        // True for the second offer as well, because closing the first offer's ad started the next
        // load.
        ASSERT_EQ(Ads().GetState(AdUnit::Rewarded), AdManager::State::Loading);
        backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::NoFill);
        Frames(0.2);
        EXPECT_EQ(driver.Text(page + "/Caption"), "No ad to show right now.");
        EXPECT_EQ(driver.Text(page + "/Title"), "Try again");
        tap(page);
        EXPECT_EQ(backend->LoadsOf(AdUnit::Rewarded), 1) << "a tap looks again, once";
        backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Error);
        Frames(0.2);
        EXPECT_EQ(driver.Text(page + "/Caption"), "Can't reach the ad service.");
        tap(page);
        backend->Answer(AdUnit::Rewarded, AdLoadResult::Outcome::Loaded);
        Frames(0.2);
        // The failure had replaced the title with "Try again", so the original has to be put back
        // once an ad is ready.
        EXPECT_EQ(driver.Text(page + "/Title"), c.title) << "back as the layout has it";

        // A second request from the same tap would find the ad showing and be refused with this
        // log line. Comparing the count before and after catches it, where the window alone would
        // look the same.
        const int refused = log.Count("Rewarded Ad Not Ready");
        tap(page);
        EXPECT_TRUE(driver.IsVisible("Ad/Panel/Headline"));
        EXPECT_EQ(log.Count("Rewarded Ad Not Ready"), refused) << "one tap asked for two ads";
        // Together with the 0.2 seconds inside tap, this outlasts the default countdown, so the ad
        // counts as watched and is reported.
        Frames(5.5);
        ASSERT_EQ(driver.Click("Ad/Panel/Close"), "");
        Frames(0.5);
        ASSERT_EQ(backend->watched.size(), 1u);
        EXPECT_EQ(backend->watched.back().second.data,
                  std::string(R"({"offer":")") + c.offer + R"(","platform":"android"})");
    }
}

}  // namespace
}  // namespace Testing
