// StoreWindow: opening, the membership line, the balances and the way back.
#include "store/StoreWindow.h"

#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "util/QVUtil.h"

#include <array>
#include <vector>

using Platform::Log;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
using Quarvel::UI::Window;

// All four booster kinds share one window. A value outside the listed kinds falls through to the
// full store. The views point at string literals, so they stay valid for good.
std::string_view StoreWindow::WindowFor(StoreItemKind kind) {
    switch (kind) {
        case StoreItemKind::Gems:
            return "StoreModalGems";
        case StoreItemKind::Logic:
            return "StoreModalLogic";
        case StoreItemKind::GameTickets:
            return "StoreModalTickets";
        case StoreItemKind::BoosterAnswer:
        case StoreItemKind::BoosterReduce:
        case StoreItemKind::BoosterRefresh:
        case StoreItemKind::BoosterSurvey:
            return "StoreModalBoosters";
    }
    return "Store";
}

// The three fields are set before the window is toggled on, because UIUpdate and Close act on them
// as soon as it is open. OnWindowClosed resets them, so they must be set anew for each opening.
bool StoreWindow::OpenFor(StoreItemKind kind, Window* from) {
    const std::string_view id = WindowFor(kind);
    auto& ui = UIManager::Instance();
    auto* window = ui.GetWindow<StoreWindow>(id);
    if (!window) {
        Log::Warning("No store window {} in this build", id);
        return false;
    }
    window->openedOverScreen = true;
    window->openedFrom = Platform::WeakRef<Window>(from);
    // An empty openedFrom can mean that no screen was given or that the screen has been destroyed.
    // This flag tells the two apart, and only the second closes the store.
    window->closesWithFrom = from != nullptr;
    ui.ToggleWindow(window, true, DisableMode::None, true, FadeTime);
    return true;
}

// Both handlers hold a weak reference, so a tap or a balance change that arrives after the window
// is gone does nothing.
void StoreWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    const Platform::WeakRef<StoreWindow> self(this);
    if (auto* button = closeButton.Get()) {
        // Handlers already on the button are dropped first, so one tap runs Close once.
        button->onClick.RemoveAll();
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->Close();
        });
    }
    balanceListener = StoreManager::Instance().OnBalancesChanged.Subscribe([self] {
        if (auto* window = self.Get()) window->RenderBalances();
    });
}

// Event hands out ids from 1 up, so 0 can stand for "not subscribed", and a second call finds
// nothing to undo.
void StoreWindow::OnDestroy() {
    if (balanceListener != 0) StoreManager::Instance().OnBalancesChanged.Unsubscribe(balanceListener);
    balanceListener = 0;
}

// Balances may have changed while the window was closed, so they are drawn afresh. The direct call
// to UIUpdate fills in the membership time at once.
void StoreWindow::OnWindowOpened() {
    for (auto& ref : storeBuilders)
        if (auto* builder = ref.Get()) builder->Build();
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (auto* panel = plusActive.Get()) panel->SetActive(profile && profile->Plus());
    RenderBalances();
    UIUpdate();
}

// Watches the screen the store was opened from, then refreshes the membership time. Without a
// profile or membership the label keeps its text and no further frame is requested.
void StoreWindow::UIUpdate() {
    if (closesWithFrom && !Closing()) {
        Window* from = openedFrom.Get();
        if (!from || !from->Active() || from->Closing()) {
            Log::Info("The screen {} was opened from is gone; closing it", id);
            // Cleared before Close, so later updates during the fade do not ask to close again.
            // openedOverScreen is still set, so Close only fades this window and does not bring up
            // the main menu.
            closesWithFrom = false;
            Close();
            return;
        }
    }
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile || !profile->Plus()) return;
    if (auto* label = subscriptionTimeLabel.Get()) {
        const auto left =
            profile->plusExpiry.time_since_epoch().count() - Platform::Time::Instance().UnixMillis();
        // The difference is in milliseconds, and the cast keeps the fraction: 90,500 becomes 90.5
        // seconds, not 90.
        const double seconds = static_cast<double>(left) / 1000;
        label->SetText("Sparq+ Membership Active!\n\n" + Quarvel::QVUtil::PrettyTime(seconds, true));
        // Asks for a frame by the time the text is next due to change. Both helpers must get the
        // same seconds and flag, or the countdown would be refreshed at the wrong moment.
        Platform::FrameTime::Instance().RequestFrameWithin(
            Quarvel::QVUtil::PrettyTimeChangesIn(seconds, true));
    }
}

// Shows 0 for each balance while there is no local profile, and skips labels that are not bound.
void StoreWindow::RenderBalances() {
    const auto profile = ProfileManager::Instance().LocalProfile();
    const std::array<std::pair<Platform::Label*, std::int32_t>, 3> shown{{
        {gems.Get(), profile ? profile->gems : 0},
        {logic.Get(), profile ? profile->logic : 0},
        {tickets.Get(), profile ? profile->tickets : 0},
    }};
    for (const auto& [label, value] : shown)
        if (label) label->SetText(StoreBuilder::Grouped(value));
}

// Without this reset, a store later opened from the main menu would still act as if it lay over
// another screen and would not return to the menu.
void StoreWindow::OnWindowClosed() {
    openedOverScreen = false;
    openedFrom = {};
    closesWithFrom = false;
}

// With a screen underneath, or no main menu to go to, only this window is faded out. Otherwise the
// menu is opened with DisableMode::Others, and this window is not toggled off by itself.
void StoreWindow::Close() {
    auto& ui = UIManager::Instance();
    Window* menu = ui.GetWindow("MainMenu");
    if (openedOverScreen || !menu) {
        ui.ToggleWindow(this, false, DisableMode::None, true, FadeTime);
        return;
    }
    // The menu's groups may still be fading out from when this window replaced the menu: a group
    // that is still fading counts as open, so reopen it outright, outermost first.
    std::vector<Window*> groups;
    // Collects the menu's ancestors from the inside out and leaves out the topmost, which has no
    // parent. For a menu in A, in B, in a root, that gives A, B, and the reverse walk reopens B
    // before A.
    for (Window* group = menu->parent.Get(); group && group->parent; group = group->parent.Get())
        groups.push_back(group);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if ((*it)->Opacity() < 1) ui.ToggleWindow(*it, true, DisableMode::None, true, FadeTime);
    ui.ToggleWindow(menu, true, DisableMode::Others, true, FadeTime);
}
