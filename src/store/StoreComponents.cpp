// StoreComponents: the binding tables of the store's windows, shelves, buttons and badges.
#include "store/StoreComponents.h"

#include "store/RewardedAdButton.h"
#include "store/StoreBuilder.h"
#include "store/StoreButton.h"
#include "store/StoreWindow.h"

#include "platform/ui/ComponentRegistry.h"

namespace {

// Binds what both shelf types share. The member pointers belong to StoreBuilder, which
// TriviaStoreBuilder derives from, so one table serves both. It returns the type so that the
// caller can chain further fields of its own.
Platform::ComponentType& Shelf(Platform::ComponentType& type) {
    return type.Field("buttonTemplate", &StoreBuilder::buttonTemplate, Platform::Need::Required)
        .Field("categoryId", &StoreBuilder::categoryId);
}

// The two badge classes share no base that holds icon and label, so the member pointers are taken
// from whichever Badge the caller names. A badge type passed here must have both members under
// these names.
template <typename Badge>
void BadgeFields(Platform::ComponentType& type) {
    type.Field("icon", &Badge::icon, Platform::Need::Required)
        .Field("label", &Badge::label, Platform::Need::Required);
}

}  // namespace

void RegisterStoreComponents() {
    using Platform::Need;
    using Quarvel::UI::Direction;
    using Quarvel::UI::SlideWindow;
    auto& r = Platform::ComponentRegistry::Instance();
    // The words a layout may use for a direction; both direction fields of the window read from
    // this one list, so they accept the same four.
    const std::vector<std::pair<std::string, Direction>> directions{{"top", Direction::Top},
                                                                    {"bottom", Direction::Bottom},
                                                                    {"left", Direction::Left},
                                                                    {"right", Direction::Right}};
    // One table mixes members of Window, SlideWindow and StoreWindow itself. Fields without
    // Need::Required are those a layout may leave out.
    r.Register<StoreWindow>("StoreWindow")
        .Field("id", &Quarvel::UI::Window::id)
        .Field("animTarget", &SlideWindow::animTarget, Need::Required)
        .Enum("originatingDirection", &SlideWindow::originatingDirection, directions)
        .Enum("terminatingDirection", &SlideWindow::terminatingDirection, directions)
        .Field("easeType", &SlideWindow::easeType)
        .Field("storeBuilders", &StoreWindow::storeBuilders, Need::Required)
        .Field("plusActive", &StoreWindow::plusActive)
        .Field("subscriptionTimeLabel", &StoreWindow::subscriptionTimeLabel)
        .Field("closeButton", &StoreWindow::closeButton, Need::Required)
        .Field("gems", &StoreWindow::gems)
        .Field("logic", &StoreWindow::logic)
        .Field("tickets", &StoreWindow::tickets);
    Shelf(r.Register<StoreBuilder>("StoreBuilder"));
    // Shelf has already bound the inherited fields here, so only the two badge templates are
    // added.
    Shelf(r.Register<TriviaStoreBuilder>("TriviaStoreBuilder"))
        .Field("contentTemplate", &TriviaStoreBuilder::contentTemplate, Need::Required)
        .Field("priceTemplate", &TriviaStoreBuilder::priceTemplate, Need::Required);
    // The inherited StoreButton parts are bound together with the two rows. Leaving out
    // useDescriptionForContents keeps the class default, true.
    r.Register<TriviaStoreButton>("TriviaStoreButton")
        .Field("productName", &StoreButton::productName, Need::Required)
        .Field("productContents", &StoreButton::productContents, Need::Required)
        .Field("useDescriptionForContents", &StoreButton::useDescriptionForContents)
        .Field("productPrice", &StoreButton::productPrice, Need::Required)
        .Field("productImage", &StoreButton::productImage, Need::Required)
        .Field("productButton", &StoreButton::productButton, Need::Required)
        .Field("priceParent", &TriviaStoreButton::priceParent, Need::Required)
        .Field("contentParent", &TriviaStoreButton::contentParent, Need::Required);
    r.Register<RewardedAdButton>("RewardedAdButton")
        .Field("button", &RewardedAdButton::button, Need::Required)
        .Field("label", &RewardedAdButton::label, Need::Required)
        .Field("status", &RewardedAdButton::status)
        .Field("offer", &RewardedAdButton::offer, Need::Required)
        .Field("tap", &RewardedAdButton::tap);
    // Badge cannot be deduced from a ComponentType argument, so it is named explicitly and must
    // match the type being registered.
    BadgeFields<StoreContentObject>(r.Register<StoreContentObject>("StoreContentObject"));
    BadgeFields<StorePriceObject>(r.Register<StorePriceObject>("StorePriceObject"));
}
