// StoreFixture: the server link on a fake socket, signed in as player 7 with a loaded profile, and a
// small catalogue of its own: a gems shelf and a boosters shelf, paid in logic and gems.
#pragma once

#include "social/ProfileFixture.h"
#include "store/StoreManager.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Testing {

// Two shelves, three products, the shipped definitions of gems, logic and the answer booster.
inline nlohmann::json SmallCatalogue() {
    return nlohmann::json::parse(R"({
      "categories": [{"id": 1, "name": "Gems"}, {"id": 4, "name": "Boosters"}],
      "products": [
        {"sku": "gems_50", "name": "Handful of Gems", "category": 1,
         "costs": {"items": [{"item": 3, "amount": 1000}]},
         "payouts": {"items": [{"item": 1, "amount": 50}]}},
        {"sku": "booster_answer_3", "name": "Answer Booster x3", "category": 4,
         "costs": {"items": [{"item": 1, "amount": 30}]},
         "payouts": {"items": [{"item": 4, "amount": 3}]}},
        {"sku": "booster_pack", "name": "Booster Pack", "category": 4,
         "costs": {"items": [{"item": 1, "amount": 60}, {"item": 3, "amount": 3000}]},
         "payouts": {"items": [{"item": 4, "amount": 2}, {"item": 1, "amount": 1}]}}
      ],
      "items": [
        {"id": 1, "path": "Assets/Resources/store/items/gems.json"},
        {"id": 3, "path": "Assets/Resources/store/items/logic.json"},
        {"id": 4, "path": "Assets/Resources/store/items/booster_answer.json"}
      ]
    })");
}

class StoreFixture : public ProfileFixture {
  protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        Store().UseDatabase(StoreDatabase::FromJson(SmallCatalogue()));
        ProfileManager::Instance().GetProfile(LocalId, nullptr, true, true);
        Reply({{"id", LocalId},
               {"name", "Ada"},
               {"gems", 40},
               {"logic", 1000},
               {"tickets", 5},
               {"skips", 1},
               {"surveys", 2},
               {"reduces", 3},
               {"retries", 4}});
        profile = ProfileManager::Instance().LocalProfile();
        ASSERT_TRUE(profile);
    }

    static StoreManager& Store() { return StoreManager::Instance(); }
    static const ProductDefinition& Product(const std::string& sku) { return *Store().GetProduct(sku); }

    // Buys the product at its first cost; the outcomes the callback heard go to `outcomes`.
    void Buy(const std::string& sku) {
        const auto& product = Product(sku);
        Store().Buy(product, &product.costs.items.front(),
                    [this](StorePurchaseError outcome) { outcomes.push_back(outcome); });
        Drain();
    }

    // Answers the request with this id as the server would.
    void Answer(const nlohmann::json& request, const nlohmann::json& envelope) {
        nlohmann::json reply = envelope;
        reply["id"] = request["id"];
        sockets->Last()->Receive(reply.dump());
        Drain();
    }

    // The requests of one type sent so far.
    std::vector<nlohmann::json> SentOf(const std::string& type) const {
        std::vector<nlohmann::json> found;
        for (const auto& text : sockets->Last()->Sent()) {
            const auto frame = nlohmann::json::parse(text, nullptr, false);  // "ping" is no JSON
            if (frame.is_object() && frame.value("type", "") == type) found.push_back(frame);
        }
        return found;
    }

    std::shared_ptr<Profile> profile;
    std::vector<StorePurchaseError> outcomes;
};

}  // namespace Testing
