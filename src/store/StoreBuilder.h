// StoreBuilder: one shelf of a store window. It lays out the products of one catalogue category as
// buttons made from a template, each showing the product's name, contents, price and picture, and
// buys the product when its button is tapped. It builds when it first becomes active, again when the
// locale changes, and whenever its window opens; every build replaces the buttons of the last one.
//
// TriviaStoreBuilder is the game's: content and price badges from templates of their own, the "buy"
// sound on a purchase, the "cant_afford" sound and the matching store modal when the player cannot
// pay, and a note when the server could not be asked or refused. A product's button cannot be tapped while
// its purchase waits for the server.
//
// Binding ("StoreBuilder" / "TriviaStoreBuilder"):
//   buttonTemplate   node, required: an inactive product button with a TriviaStoreButton
//   categoryId       int: the catalogue category shown
//   contentTemplate  node, required (Trivia): an inactive badge with a StoreContentObject
//   priceTemplate    node, required (Trivia): an inactive badge with a StorePriceObject
#pragma once

#include "store/StoreButton.h"
#include "store/StoreDatabase.h"
#include "store/StoreManager.h"

#include "platform/ui/Behaviour.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <string>
#include <vector>

class StoreBuilder : public Platform::Component<StoreBuilder> {
  public:
    StoreBuilder() = default;
    // A copy starts with no buttons and no locale subscription of its own.
    StoreBuilder(const StoreBuilder& other)
        : Component(other), buttonTemplate(other.buttonTemplate), categoryId(other.categoryId) {}

    // (Re)creates the category's buttons.
    void Build();
    // What a tap on the product's button does.
    virtual void ViewProduct(const ProductDefinition& product);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // "42,500": whole numbers with digit grouping, as every number shown to players.
    static std::string Grouped(std::int64_t value);

    Platform::WeakRef<Platform::Node> buttonTemplate;
    std::int32_t categoryId = 0;
    std::vector<Platform::WeakRef<Platform::Node>> buttons;  // made by the last build

  protected:
    virtual void SetName(StoreButton& button, const ProductDefinition& product);
    virtual void SetContents(StoreButton& button, const ProductDefinition& product);
    virtual void SetPrice(StoreButton& button, const ProductDefinition& product);
    virtual void SetImage(StoreButton& button, const ProductDefinition& product);

    std::vector<std::string> buttonSkus;  // the product of each of `buttons`

  private:
    bool built = false;
    int localeListener = 0;
};

class TriviaStoreBuilder : public Platform::Component<TriviaStoreBuilder, StoreBuilder> {
  public:
    void ViewProduct(const ProductDefinition& product) override;

    Platform::WeakRef<Platform::Node> contentTemplate;
    Platform::WeakRef<Platform::Node> priceTemplate;

  protected:
    void SetContents(StoreButton& button, const ProductDefinition& product) override;
    void SetPrice(StoreButton& button, const ProductDefinition& product) override;

  private:
    // The outcome of a tap on the product's button, which `tapped` names.
    void Bought(const ProductDefinition& product, StorePurchaseError outcome);
    void ShowBusy(const std::string& sku, bool busy);
};
