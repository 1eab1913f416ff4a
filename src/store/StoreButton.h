// StoreButton: the parts of one product's button on a store shelf, set by the shelf's builder:
// the product's name, what it holds, its price, its picture and the button that buys it.
// TriviaStoreButton adds the rows that take one badge per payout and one per price;
// StoreContentObject and StorePriceObject are those badges (an icon and an amount).
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

class StoreButton : public Platform::Component<StoreButton> {
  public:
    Platform::WeakRef<Platform::Label> productName;
    Platform::WeakRef<Platform::Label> productContents;
    bool useDescriptionForContents = true;
    Platform::WeakRef<Platform::Label> productPrice;
    Platform::WeakRef<Platform::Image> productImage;
    Platform::WeakRef<Platform::Button> productButton;
};

class TriviaStoreButton : public Platform::Component<TriviaStoreButton, StoreButton> {
  public:
    Platform::WeakRef<Platform::Node> priceParent;
    Platform::WeakRef<Platform::Node> contentParent;
};

class StoreContentObject : public Platform::Component<StoreContentObject> {
  public:
    Platform::WeakRef<Platform::Image> icon;
    Platform::WeakRef<Platform::Label> label;
};

class StorePriceObject : public Platform::Component<StorePriceObject> {
  public:
    Platform::WeakRef<Platform::Image> icon;
    Platform::WeakRef<Platform::Label> label;
};
