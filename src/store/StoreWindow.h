// StoreWindow: the store ("Store") and its modal variants ("StoreModalGems", "StoreModalLogic",
// "StoreModalTickets", "StoreModalBoosters"), each a window of store shelves: the full store shows
// every category, a modal the one its currency or boosters are bought on. It slides up from below, shows the
// player's balances (updated the moment a purchase is confirmed) and, for members, how long the membership
// has left.
//
// Other screens open the store for a currency the player is short of with StoreWindow::OpenFor: it
// opens over whatever is shown, and closing it returns there. Given the screen it was opened from, it
// closes by itself once that screen is gone (the match moved on under it), so it never covers a screen
// the player did not open it over. A store opened in place of the main menu returns to the main menu
// when it closes.
//
// Binding ("StoreWindow", with SlideWindow's animTarget, originatingDirection, terminatingDirection,
// easeType):
//   storeBuilders          list of StoreBuilder, required: the shelves, rebuilt in this order on open
//   plusActive             node: the membership panel, shown only to members
//   subscriptionTimeLabel  Label: the membership's time left
//   closeButton            Button, required
//   gems, logic, tickets   Label, optional: the balances
#pragma once

#include "store/StoreBuilder.h"
#include "store/StoreItem.h"

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <string_view>
#include <vector>

class StoreWindow : public Platform::Component<StoreWindow, Quarvel::UI::SlideWindow> {
  public:
    static constexpr float FadeTime = 0.35f;

    // The modal store window that sells `kind`.
    static std::string_view WindowFor(StoreItemKind kind);
    // Opens that window over the current screen. With `from`, the store closes once `from` closes.
    // False (logged) when this build has no such window.
    static bool OpenFor(StoreItemKind kind, Quarvel::UI::Window* from = nullptr);

    StoreWindow() = default;
    // A copy keeps the designer's fields, not the balance subscription.
    StoreWindow(const StoreWindow& other)
        : Component(other),
          storeBuilders(other.storeBuilders),
          plusActive(other.plusActive),
          subscriptionTimeLabel(other.subscriptionTimeLabel),
          closeButton(other.closeButton),
          gems(other.gems),
          logic(other.logic),
          tickets(other.tickets) {}

    void OnInitialized() override;
    void OnWindowOpened() override;
    void OnWindowClosed() override;
    void UIUpdate() override;
    void OnDestroy() override;

    // Closes the window: back to the screen it was opened over, else to the main menu.
    void Close();
    void RenderBalances();

    std::vector<Platform::WeakRef<StoreBuilder>> storeBuilders;
    Platform::WeakRef<Platform::Node> plusActive;
    Platform::WeakRef<Platform::Label> subscriptionTimeLabel;
    Platform::WeakRef<Platform::Button> closeButton;
    Platform::WeakRef<Platform::Label> gems;
    Platform::WeakRef<Platform::Label> logic;
    Platform::WeakRef<Platform::Label> tickets;

  private:
    // Opened by OpenFor over the screen the player is on: closing goes back to that screen. Opened
    // any other way (the main menu's buttons close the menu), closing goes back to the main menu.
    bool openedOverScreen = false;
    // The screen whose offer opened this window, when one was given (closesWithFrom).
    Platform::WeakRef<Quarvel::UI::Window> openedFrom;
    bool closesWithFrom = false;
    int balanceListener = 0;
};
