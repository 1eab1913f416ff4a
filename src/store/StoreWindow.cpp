// StoreWindow: opening, the membership line, the balances and the way back.
#include "store/StoreWindow.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "util/QVUtil.h"

#include <array>

using Platform::Log;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
using Quarvel::UI::Window;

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

bool StoreWindow::OpenFor(StoreItemKind kind) {
    const std::string_view id = WindowFor(kind);
    auto& ui = UIManager::Instance();
    if (!ui.GetWindow(id)) {
        Log::Warning("No store window {} in this build", id);
        return false;
    }
    ui.ToggleWindow(id, true, DisableMode::None, true, FadeTime);
    return true;
}

void StoreWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    const Platform::WeakRef<StoreWindow> self(this);
    if (auto* button = closeButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->Close();
        });
    }
    balanceListener = StoreManager::Instance().OnBalancesChanged.Subscribe([self] {
        if (auto* window = self.Get()) window->RenderBalances();
    });
}

void StoreWindow::OnDestroy() {
    if (balanceListener != 0) StoreManager::Instance().OnBalancesChanged.Unsubscribe(balanceListener);
    balanceListener = 0;
}

void StoreWindow::OnWindowOpened() {
    for (auto& ref : storeBuilders)
        if (auto* builder = ref.Get()) builder->Build();
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (auto* panel = plusActive.Get()) panel->SetActive(profile && profile->Plus());
    RenderBalances();
    UIUpdate();
}

void StoreWindow::UIUpdate() {
    const auto profile = ProfileManager::Instance().LocalProfile();
    if (!profile || !profile->Plus()) return;
    if (auto* label = subscriptionTimeLabel.Get()) {
        const auto left =
            profile->plusExpiry.time_since_epoch().count() - Platform::Time::Instance().UnixMillis();
        label->SetText("Sparq+ Membership Active!\n\n" +
                       Quarvel::QVUtil::PrettyTime(static_cast<double>(left) / 1000, true));
    }
}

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

bool StoreWindow::OpenedOverAnother() const {
    for (const auto& ref : UIManager::Instance().windows) {
        Window* other = ref.Get();
        if (!other || other == this || !other->Active()) continue;
        // The groups this window sits in, windows inside it, the overlays, and groups of screens.
        if (IsRelated(other) || other->IsRelated(this) || !other->children.empty()) continue;
        if (other->id == "Message" || other->id == "Loading" || other->id == "SplashScreen") continue;
        return true;
    }
    return false;
}

void StoreWindow::Close() {
    auto& ui = UIManager::Instance();
    if (OpenedOverAnother() || !ui.GetWindow("MainMenu")) {
        ui.ToggleWindow(this, false, DisableMode::None, true, FadeTime);
        return;
    }
    ui.ToggleWindow("MainMenu", true, DisableMode::Others, true, FadeTime);
}
