// Buying through the server: every reply and error and what it does to the local balances, the local
// check before anything is sent, a double tap, a lost reply, and no purchase without a connection.
#include "StoreFixture.h"

#include <gtest/gtest.h>

using Platform::LogLevel;
using Json = nlohmann::json;

namespace {

class StorePurchase : public Testing::StoreFixture {
  protected:
    // The balances as the local profile holds them, in the reply's member order.
    std::vector<std::int32_t> Balances() const {
        // The expected lists in the tests are written in this order. The fixture's profile reads
        // as 40, 1000, 5, 1, 2, 3, 4, so reordering the members here means reordering those lists
        // too.
        return {profile->gems,    profile->logic,   profile->tickets, profile->skips,
                profile->surveys, profile->reduces, profile->retries};
    }
    // Lets time pass with the server answering the heartbeat, so the connection stays up.
    void Wait(std::chrono::milliseconds span) {
        // Time moves in steps of at most two seconds with a "pong" after each, so 4500 ms passes
        // as 2000, 2000 and 500. One big jump would leave the heartbeat unanswered for the whole
        // span.
        while (span.count() > 0) {
            const auto step = std::min(span, std::chrono::milliseconds(2000));
            time->Advance(step);
            span -= step;
            sockets->Last()->Receive("pong");
            Drain();
        }
    }
};

// The fixture's balances after one purchase: gems 40 - 30 = 10 and skips 1 + 3 = 4, the rest
// unchanged. It carries no id, since Answer copies that from the request being answered.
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

TEST_F(StorePurchase, EachReplyReportsItsOutcomeAndOnlyTheServersBalancesAreTaken) {
    const std::vector<std::int32_t> before{40, 1000, 5, 1, 2, 3, 4};
    // The balances are taken all together or not at all. This reply still says gems 10, yet gems
    // must stay at 40 because retries is missing; the purchase counts as done and the true figures
    // come from a reload.
    Json partial = bought;
    partial["data"].erase("retries");
    Json mistyped = bought;
    mistyped["data"]["gems"] = "ten";
    struct Case {
        const char* what;
        Json reply;
        StorePurchaseError outcome;
        std::vector<std::int32_t> balances;
        bool reloads;  // asks for the profile again
    };
    const Case cases[] = {
        {"bought", bought, StorePurchaseError::None, {10, 1000, 5, 4, 2, 3, 4}, false},
        {"short, said the server",
         {{"error", "purchase/insufficient"}},
         StorePurchaseError::InsufficentCurrency,
         before,
         true},
        {"an unknown sku", {{"error", "purchase/invalid"}}, StorePurchaseError::Failed, before, false},
        {"a failure inside the server",
         {{"error", "server/error"}},
         StorePurchaseError::Failed,
         before,
         false},
        {"not signed in", {{"error", "account/unauthorized"}}, StorePurchaseError::Failed, before, false},
        {"bought, a balance missing", partial, StorePurchaseError::None, before, true},
        {"bought, a balance mistyped", mistyped, StorePurchaseError::None, before, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one profile, so balances moved by an earlier reply or reload are put
        // back. Without this the second case would start with 10 gems and be stopped by the local
        // check before anything was sent.
        profile->gems = 40, profile->logic = 1000, profile->tickets = 5, profile->skips = 1;
        outcomes.clear();
        int raised = 0;
        const int listener = Store().OnBalancesChanged.Subscribe([&] { ++raised; });
        const std::size_t loadsBefore = SentOf("account/load").size();

        Buy("booster_answer_3");
        const auto request = Sent().back();
        EXPECT_EQ(request["type"], "purchase/buy");
        EXPECT_EQ(request["data"], Json({{"sku", "booster_answer_3"}}));
        EXPECT_EQ(Balances(), before) << "nothing changes before the reply";
        EXPECT_TRUE(outcomes.empty());

        Answer(request, c.reply);
        EXPECT_EQ(outcomes, std::vector<StorePurchaseError>{c.outcome});
        EXPECT_EQ(Balances(), c.balances);
        EXPECT_EQ(SentOf("account/load").size(), loadsBefore + (c.reloads ? 1 : 0));
        EXPECT_FALSE(Store().IsPending("booster_answer_3"));
        // The event is raised once when a full set of balances is taken, and not for an error.
        // When a reload is needed it is still 0 here and reaches 1 only after the reload is
        // answered below.
        EXPECT_EQ(raised, c.outcome == StorePurchaseError::None && !c.reloads ? 1 : 0);
        if (c.reloads) {
            Answer(SentOf("account/load").back(),
                   {{"type", "account/loaded"}, {"data", {{"id", LocalId}, {"gems", 11}, {"skips", 9}}}});
            EXPECT_EQ(profile->gems, 11) << "the reload brings the server's balances";
            EXPECT_EQ(raised, 1);
        }
        // The listener holds a reference to `raised`, which ends with this round, while the store
        // lives on. Left subscribed, it would write to a dead variable in the next case.
        Store().OnBalancesChanged.Unsubscribe(listener);
    }
}

TEST_F(StorePurchase, TheLocalCheckLetsAnExactBalanceThroughAndStopsOneShortWithoutAMessage) {
    profile->gems = 30;
    Buy("booster_answer_3");
    EXPECT_EQ(SentOf("purchase/buy").size(), 1u) << "30 gems pay for 30";
    EXPECT_TRUE(outcomes.empty());

    // The booster is still waiting for its reply, but that holds up only its own sku, so gems_50
    // gets as far as the balance check and fails there.
    profile->logic = 999;
    Buy("gems_50");
    EXPECT_EQ(outcomes, std::vector{StorePurchaseError::InsufficentCurrency});
    EXPECT_EQ(SentOf("purchase/buy").size(), 1u) << "999 logic do not pay for 1,000: nothing is asked";
}

TEST_F(StorePurchase, ATwoCostProductIsCheckedAgainstItsFirstCostOnly) {
    // The pack lists 60 gems first and 3000 logic second, and the fixture's Buy passes the first.
    // With no logic at all, the request can go out only if the second cost is ignored.
    profile->gems = 60;
    profile->logic = 0;
    Buy("booster_pack");
    EXPECT_EQ(SentOf("purchase/buy").size(), 1u) << "60 gems pay; the logic price is not charged";
}

TEST_F(StorePurchase, ADoubleTapBuysOnce) {
    Buy("booster_answer_3");
    Buy("booster_answer_3");
    EXPECT_EQ(SentOf("purchase/buy").size(), 1u);
    EXPECT_EQ(outcomes, std::vector{StorePurchaseError::Busy});
    EXPECT_TRUE(Store().IsPending("booster_answer_3"));
    EXPECT_FALSE(Store().IsPending("gems_50"));

    Buy("gems_50");
    EXPECT_EQ(SentOf("purchase/buy").size(), 2u) << "another product is not held up";

    // Two requests are open, and the front one is the booster's. Replies are matched by request
    // id, so the reply has to carry that one's.
    Answer(SentOf("purchase/buy").front(), bought);
    EXPECT_EQ(profile->skips, 4) << "one purchase's balances";
    EXPECT_FALSE(Store().IsPending("booster_answer_3"));
    // The reply left 10 gems, too few for the price of 30. Without this top-up the third purchase
    // would be refused locally, whether or not the product was free again.
    profile->gems = 40;
    Buy("booster_answer_3");
    EXPECT_EQ(SentOf("purchase/buy").size(), 3u) << "once answered, the product can be bought again";
}

TEST_F(StorePurchase, AReplyThatNeverComesHoldsTheProductOnlyForAWhileThenTheBalancesAreReloaded) {
    Buy("booster_answer_3");
    // One millisecond short of the limit the product is still held, so the next Buy sends nothing.
    // The single millisecond waited afterwards reaches the limit exactly, which is enough to
    // release it.
    Wait(StoreManager::ReplyWait - std::chrono::milliseconds(1));
    Buy("booster_answer_3");
    EXPECT_EQ(SentOf("purchase/buy").size(), 1u);
    const std::size_t loads = SentOf("account/load").size();

    Wait(std::chrono::milliseconds(1));
    EXPECT_FALSE(Store().IsPending("booster_answer_3"));
    Buy("booster_answer_3");
    EXPECT_EQ(SentOf("purchase/buy").size(), 2u);
    EXPECT_EQ(SentOf("account/load").size(), loads + 1)
        << "whether the first went through, only the server knows";
    EXPECT_TRUE(log.Has(LogLevel::Warning, "The purchase of booster_answer_3 had no reply"));

    // The front request is the one given up on. Its reply updates the balances but does not
    // release the product, because the hold now belongs to the second request, and only that one's
    // reply ends it.
    Answer(SentOf("purchase/buy").front(), bought);
    EXPECT_TRUE(Store().IsPending("booster_answer_3")) << "the late reply is not the newer purchase's";
    EXPECT_EQ(profile->skips, 4) << "its balances are the server's all the same";
    Answer(SentOf("purchase/buy").back(), bought);
    EXPECT_FALSE(Store().IsPending("booster_answer_3"));
}

TEST_F(StorePurchase, WithoutAConnectionNothingIsBoughtOrCredited) {
    Quarvel::API::API::Instance().Disconnect(false);
    const auto balances = Balances();
    // Counted after the disconnect, so frames sent while closing don't matter. The later check
    // covers every kind of frame, not just purchases.
    const std::size_t sent = sockets->Last()->SentCount();
    Buy("booster_answer_3");
    EXPECT_EQ(outcomes, std::vector{StorePurchaseError::Failed});
    EXPECT_EQ(Balances(), balances);
    EXPECT_EQ(sockets->Last()->SentCount(), sent);
    EXPECT_FALSE(Store().IsPending("booster_answer_3"));
}

TEST_F(StorePurchase, WithoutACostNothingHappensAndTheCallerHearsNothing) {
    const std::size_t sent = sockets->Last()->SentCount();
    // The store is called directly because the fixture's Buy always supplies a cost. Draining
    // afterwards gives a delayed callback its chance to run before the outcomes are checked.
    Store().Buy(Product("gems_50"), nullptr, [this](StorePurchaseError e) { outcomes.push_back(e); });
    Drain();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(sockets->Last()->SentCount(), sent);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Cannot buy gems_50 without a cost"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Buying gems_50"));
}

TEST_F(StorePurchase, APriceInAnItemWhoseDefinitionDoesNotLoadIsNotBought) {
    Json catalogue = Testing::SmallCatalogue();
    // Entry 1 is logic, the item gems_50 is priced in. The catalogue still accepts the product, as
    // the entry itself is there, and the failure shows only on buying. The profile's 1000 logic
    // would cover the price, so the outcome is Failed and not a lack of currency.
    catalogue["items"][1]["path"] = "Assets/Resources/store/items/nothing.json";
    Store().UseDatabase(StoreDatabase::FromJson(catalogue));
    Buy("gems_50");
    EXPECT_EQ(outcomes, std::vector{StorePurchaseError::Failed});
    EXPECT_TRUE(SentOf("purchase/buy").empty());
}

}  // namespace
