// LifelineObject: one lifeline button of the question screen. It shows the stock the player holds or,
// with none left, the price; a press asks the server to use it (spending one held or paying the
// price, as the server decides) and applies the effect to the question on screen. With none held and
// too little to pay, the press opens the boosters store instead.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"
#include "store/StoreItem.h"

#include <cstdint>
#include <string>

class Profile;
namespace Quarvel::API {
struct APIResponse;
}

enum class LifelineType : std::int32_t { Reduce = 0, Survey = 1, Answer = 2, Refresh = 3 };
enum class LifelineCurrency : std::int32_t { Logic = 0, Gems = 1 };

class LifelineObject : public Platform::Component<LifelineObject> {
  public:
    void OnEnable() override;

    // Price or stock.
    void Render();
    // The button's press.
    void OnUse();

    // The local profile's stock of this lifeline (0 without a local profile).
    std::int32_t Amount() const;
    // The local profile's balance in the price's currency covers the price.
    bool CanAfford() const;

    LifelineType type = LifelineType::Reduce;
    LifelineCurrency currency = LifelineCurrency::Gems;
    std::int32_t cost = 0;
    std::string gemSprite;  // picture names of the price's icon
    std::string logicSprite;
    Platform::WeakRef<Platform::Image> costImage;
    Platform::WeakRef<Platform::Label> costLabel;
    Platform::WeakRef<Platform::Node> buyGroup;
    Platform::WeakRef<Platform::Node> quantityGroup;
    Platform::WeakRef<Platform::Label> quantityLabel;
    Platform::WeakRef<Platform::Button> button;  // default: the button on the same node

    // The stock member of the profile and of the reply, the store's booster of it, and the sound of a use.
    static const char* StockField(LifelineType type);
    static StoreItemKind BoosterKind(LifelineType type);
    static const char* SoundName(LifelineType type);

  private:
    void Bind();
    // The server's answer to a use: balances, stock, the effect on the question and its 100 points.
    void Used(const Quarvel::API::APIResponse& reply);
    bool bound = false;
};
