// AdComponents: the "Ad" window shows what AdManager hands it, and the main menu's free-gems and
// free-tickets offers ask AdManager for a rewarded ad.
#include "store/AdComponents.h"

#include "store/AdManager.h"
#include "store/AdWindow.h"

#include "shell/UIManager.h"
#include "social/MainMenuWindow.h"

#include "platform/core/Log.h"
#include "platform/ui/ComponentRegistry.h"

void RegisterAdComponents() {
    using Platform::Need;
    Platform::ComponentRegistry::Instance()
        .Register<AdWindow>("AdWindow")
        .Field("id", &Quarvel::UI::Window::id)
        .Field("picture", &AdWindow::picture, Need::Required)
        .Field("headline", &AdWindow::headline, Need::Required)
        .Field("tag", &AdWindow::tag)
        .Field("countdown", &AdWindow::countdown, Need::Required)
        .Field("progress", &AdWindow::progress)
        .Field("closeButton", &AdWindow::closeButton, Need::Required)
        .Field("skipButton", &AdWindow::skipButton)
        .Field("placeholder", &AdWindow::placeholder);

    AdManager::Instance().SetPresenter(
        [](const AdCreative& ad, bool rewarded, std::function<void(bool)> onClosed) {
            auto* window = Quarvel::UI::UIManager::Instance().GetWindow<AdWindow>(AdWindow::windowId);
            if (!window) {
                Platform::Log::Warning("No advertisement window in this scene; the ad is not shown");
                return onClosed(false);
            }
            window->Present(ad, rewarded, std::move(onClosed));
        },
        [] {
            auto* window = Quarvel::UI::UIManager::Instance().GetWindow<AdWindow>(AdWindow::windowId);
            if (window && window->Active()) window->Close();
        });
    // The menu does nothing with the answer: the balances change through the server's push.
    MainMenuWindow::Hooks().showRewardedAd = [](const std::string& userId, const std::string& data) {
        AdManager::Instance().ShowRewardedAd(userId, data, nullptr);
    };
}
