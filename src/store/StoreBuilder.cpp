// StoreBuilder: building a shelf's buttons and what a tap on one does.
#include "store/StoreBuilder.h"

#include "store/StoreWindow.h"

#include "audio/SoundManager.h"
#include "locale/Localization.h"
#include "platform/core/Log.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"

#include <algorithm>

using Platform::Log;
using Platform::WeakRef;

std::string StoreBuilder::Grouped(std::int64_t value) {
    // The sign is set aside while grouping, so that it doesn't count as a digit: -123456 becomes
    // "-123,456", not "-,123,456".
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right, so an insertion doesn't shift the places still to come: "1234567" gets
    // a comma at 4, then at 1, giving "1,234,567". The position is a signed int because a short
    // number starts at 0 or below ("42" at -1) and must skip the loop.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

// The subscription lasts from here until OnDestroy, not just while the shelf is enabled, so a
// change of language also rebuilds a shelf that is hidden.
void StoreBuilder::Awake() {
    const WeakRef<StoreBuilder> self(this);
    localeListener = Quarvel::Language::Localization::Instance().OnLocaleChange.Subscribe([self] {
        if (auto* builder = self.Get()) builder->Build();
    });
}

void StoreBuilder::OnEnable() {
    // Opening the shelf again keeps its buttons; after the first build only a change of language
    // rebuilds them here.
    if (!built) Build();
}

void StoreBuilder::OnDestroy() {
    // 0 stands for "not subscribed", so a shelf destroyed before Awake, or a second call,
    // unsubscribes nothing.
    if (localeListener != 0)
        Quarvel::Language::Localization::Instance().OnLocaleChange.Unsubscribe(localeListener);
    localeListener = 0;
}

// Replaces the shelf's buttons with one copy of the template for each product of its category, in
// catalogue order. The old buttons go first, so a build that stops early on a missing category or
// template leaves the shelf empty.
void StoreBuilder::Build() {
    // Set before any of the early returns, so a build that fails is not repeated, with its log
    // message, each time the shelf is enabled.
    built = true;
    Log::Info("Build called on {}", GetNode().Name());
    for (auto& old : buttons)
        if (auto* node = old.Get()) node->Destroy();
    buttons.clear();
    // Cleared together with buttons: ShowBusy pairs the two lists by index.
    buttonSkus.clear();
    auto& store = StoreManager::Instance();
    if (!store.GetCategory(categoryId)) {
        Log::Warning("Store shelf {} shows category {}, which the catalogue does not have", GetNode().Name(),
                     categoryId);
        return;
    }
    const Platform::Node* templ = buttonTemplate.Get();
    if (!templ) {
        Log::Error("Store shelf {} has no button template", GetNode().Name());
        return;
    }
    for (const auto& product : store.database.products) {
        if (product.category != categoryId) continue;
        Platform::Node& copy = templ->Instantiate(GetNode());
        copy.SetName(product.sku);  // so a script or a test finds a product's button by path
        auto* button = copy.GetComponent<StoreButton>();
        if (!button) {
            Log::Error("Store shelf {}: the button template has no StoreButton", GetNode().Name());
            // Ends the whole build, since each further copy would come from the same template and
            // lack the component too.
            copy.Destroy();
            return;
        }
        SetName(*button, product);
        SetContents(*button, product);
        SetPrice(*button, product);
        SetImage(*button, product);
        if (auto* tap = button->productButton.Get()) {
            // Leaves the handler below as the only one, so one tap makes one purchase request.
            tap->onClick.RemoveAll();
            const WeakRef<StoreBuilder> self(this);
            // Captures the sku by value and looks the product up again at the tap, so the handler
            // doesn't rely on a reference into the catalogue; a product no longer there is
            // ignored.
            tap->onClick.Add([self, sku = product.sku] {
                auto* builder = self.Get();
                const ProductDefinition* tapped = StoreManager::Instance().GetProduct(sku);
                if (builder && tapped) builder->ViewProduct(*tapped);
            });
            // Matters when the shelf is rebuilt during a purchase: the new button starts disabled,
            // as the one it replaces was.
            tap->SetInteractable(!store.IsPending(product.sku));
        }
        copy.SetScale({1, 1});
        // Both lists grow in the same step, and only for a button that was fully set up, which
        // keeps their indexes matched.
        buttons.emplace_back(&copy);
        buttonSkus.push_back(product.sku);
    }
}

void StoreBuilder::SetName(StoreButton& button, const ProductDefinition& product) {
    if (auto* label = button.productName.Get()) label->SetText(product.name);
}

// Without the description flag the label is emptied, so the template's sample text doesn't show.
void StoreBuilder::SetContents(StoreButton& button, const ProductDefinition& product) {
    if (auto* label = button.productContents.Get())
        label->SetText(button.useDescriptionForContents ? product.desc : "");
}

// Shows only the first cost, the one ViewProduct pays with: an amount of 1500 reads "x1,500", and
// a product without costs gets an empty label.
void StoreBuilder::SetPrice(StoreButton& button, const ProductDefinition& product) {
    if (auto* label = button.productPrice.Get()) {
        const auto& costs = product.costs.items;
        label->SetText(costs.empty() ? std::string() : "x" + Grouped(costs.front().amount));
    }
}

void StoreBuilder::SetImage(StoreButton& button, const ProductDefinition& product) {
    // A product without a picture of its own keeps the template's.
    if (auto* image = button.productImage.Get(); image && product.Icon())
        image->SetPictureName(*product.Icon());
}

void StoreBuilder::ViewProduct(const ProductDefinition& product) {
    // Guards the front() below; a product without costs can't be bought from a shelf.
    if (product.costs.items.empty()) return;
    StoreManager::Instance().Buy(product, &product.costs.items.front(), nullptr);
}

namespace {

// Fills a badge made from a template: the store item's icon and "x" with the amount.
template <typename Badge>
void FillBadge(Platform::Node& node, const StoreItem* item, std::int32_t amount) {
    // Badge can be any component with icon and label references; a node without it is left as the
    // template made it.
    auto* badge = node.GetComponent<Badge>();
    if (!badge) return;
    if (auto* icon = badge->icon.Get()) {
        // An unknown item, or one without an icon, keeps the template's picture, and the amount is
        // still written.
        if (item && item->icon) icon->SetPictureName(*item->icon);
    }
    if (auto* label = badge->label.Get()) label->SetText("x" + StoreBuilder::Grouped(amount));
}

}  // namespace

// The base class sets the text first, then one badge is added for each payout. If the button is of
// another type, or the template or parent is not bound, the text alone remains.
void TriviaStoreBuilder::SetContents(StoreButton& button, const ProductDefinition& product) {
    StoreBuilder::SetContents(button, product);
    auto* trivia = dynamic_cast<TriviaStoreButton*>(&button);
    const Platform::Node* templ = contentTemplate.Get();
    Platform::Node* parent = trivia ? trivia->contentParent.Get() : nullptr;
    if (!templ || !parent) return;
    for (const auto& payout : product.payouts.items)
        FillBadge<StoreContentObject>(templ->Instantiate(*parent),
                                      StoreManager::Instance().GetItem(payout.item), payout.amount);
}

// Shows a badge for each cost in place of the base class's single text. It falls back to that text
// when the badges have no template or no place to go, so a price is still visible.
void TriviaStoreBuilder::SetPrice(StoreButton& button, const ProductDefinition& product) {
    auto* trivia = dynamic_cast<TriviaStoreButton*>(&button);
    const Platform::Node* templ = priceTemplate.Get();
    Platform::Node* parent = trivia ? trivia->priceParent.Get() : nullptr;
    if (!templ || !parent) {
        StoreBuilder::SetPrice(button, product);
        return;
    }
    for (const auto& cost : product.costs.items) {
        // The badges carry the price now, so the plain label is emptied to avoid showing it twice.
        if (auto* label = button.productPrice.Get()) label->SetText("");
        FillBadge<StorePriceObject>(templ->Instantiate(*parent), StoreManager::Instance().GetItem(cost.item),
                                    cost.amount);
    }
}

void TriviaStoreBuilder::ViewProduct(const ProductDefinition& product) {
    if (product.costs.items.empty()) return;
    const WeakRef<TriviaStoreBuilder> self(this);
    // Copied because the outcome may arrive later, when the product reference may no longer hold;
    // the callback finds the product again by this sku.
    const std::string sku = product.sku;
    auto& store = StoreManager::Instance();
    store.Buy(product, &product.costs.items.front(), [self, sku](StorePurchaseError outcome) {
        auto* builder = self.Get();
        const ProductDefinition* bought = StoreManager::Instance().GetProduct(sku);
        if (builder && bought) builder->Bought(*bought, outcome);
    });
    // Asks the store instead of assuming the purchase is under way: if Buy has already finished or
    // refused it, the button stays enabled.
    ShowBusy(sku, store.IsPending(sku));
}

// Brings the button back in line with the store before reacting, so it is enabled again after a
// failure as well as a success.
void TriviaStoreBuilder::Bought(const ProductDefinition& product, StorePurchaseError outcome) {
    ShowBusy(product.sku, StoreManager::Instance().IsPending(product.sku));
    switch (outcome) {
        case StorePurchaseError::None:
            Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound("buy");
            return;
        case StorePurchaseError::InsufficentCurrency:
            Quarvel::Audio::Sounds::SoundManager::Instance().PlaySound("cant_afford");
            // Offer what the price is paid in.
            if (const StoreItem* item = StoreManager::Instance().GetItem(product.costs.items.front().item))
                StoreWindow::OpenFor(item->kind);
            return;
        case StorePurchaseError::Failed:
            if (auto* box =
                    Quarvel::UI::UIManager::Instance().GetWindow<Quarvel::UI::MessageWindow>("Message"))
                box->ShowOkay("Store", "That purchase did not go through. Please try again in a moment.",
                              "OK");
            return;
        // Gives no sound or message; the button's state was already updated above.
        case StorePurchaseError::Busy:
            return;
    }
}

// Finds buttons by sku instead of remembering the tapped one, because a change of language during
// a purchase replaces them all. It doesn't stop at the first match, and a button whose node is
// gone is skipped.
void TriviaStoreBuilder::ShowBusy(const std::string& sku, bool busy) {
    for (std::size_t i = 0; i < buttons.size() && i < buttonSkus.size(); ++i) {
        if (buttonSkus[i] != sku) continue;
        auto* node = buttons[i].Get();
        auto* button = node ? node->GetComponent<StoreButton>() : nullptr;
        if (auto* tap = button ? button->productButton.Get() : nullptr) tap->SetInteractable(!busy);
    }
}
