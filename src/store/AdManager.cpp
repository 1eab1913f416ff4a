// AdManager: one slot per ad unit. A request that finds no loaded ad is answered false at once, so a
// match's ad break never waits on an ad that is not there, and a unit that found no fill or failed
// loads again on that request, so an ad service started late still serves the next one.
#include "store/AdManager.h"

#include "store/AdServiceBackend.h"

#include "net/API.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "social/ProfileManager.h"
#include "store/StoreManager.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <fmt/format.h>

using Platform::Log;

// Keeps one advertisement per unit loaded ahead of need and shows it on request. A slot goes from
// Loading to Loaded to Showing, and closing the ad starts the next load; NoFill and Failed wait
// for Retry or the next request. The ad service and the window are plugged in through SetBackend
// and SetPresenter, and without either one requests are answered false. Watching an ad changes no
// balance here: the view is reported to the service, and ApplyReward takes over the new balances
// when the server pushes them.
const char* AdUnitName(AdUnit unit) {
    return unit == AdUnit::Rewarded ? "rewarded" : "interstitial";
}

AdManager& AdManager::Instance() {
    static AdManager instance;
    return instance;
}

AdManager::AdManager() {
    Quarvel::API::API::Instance().RegisterHandler(
        Quarvel::API::Messages::AdRewarded,
        [](const Quarvel::API::APIResponse& push) { ApplyReward(Quarvel::API::DataReader::Data(push)); });
    // The build's ad service and this app's id there; without both every request is answered false
    // at once.
    const auto& settings = Platform::Settings::Instance();
    const std::string service = settings.GetString("adServiceUrl");
    const std::string app = settings.GetString("adServiceId");
    // No service address is a normal setup and passes silently, while an address without an app id
    // is logged as a mistake in the settings.
    if (service.empty()) return;
    if (app.empty()) {
        Log::Warning("Advertisements are off: the ad service has no app id (adServiceId) for this build");
        return;
    }
    SetBackend(std::make_shared<AdServiceBackend>(service, app));
}

// The balances change only through the server's push, and replace the local copy. The push is the
// whole truth or nothing: one that names another player, lacks a balance or holds one that no
// balance can be is refused, and the balances are asked for again.
void AdManager::ApplyReward(const nlohmann::ordered_json& data) {
    using Quarvel::API::DataReader;
    const auto profile = ProfileManager::Instance().LocalProfile();
    // There is no local copy to update yet, so nothing is lost by returning.
    if (!profile) {
        Log::Warning("Advertisement reward pushed before the profile loaded; the next load shows it");
        return;
    }
    const std::uint32_t self = Player::Instance().database.online.userId;
    // Gives the reason for refusing, or an empty string when the push can be applied. All checks
    // finish before anything is written: gems 120 with tickets -1 changes neither balance.
    const std::string refused = [&]() -> std::string {
        if (!data.is_object() || data.empty()) return "it carries no balances";
        // A push that names no user is accepted; only one that names somebody else, or holds an
        // unreadable id, is refused.
        if (data.contains("user")) {
            const auto user = DataReader::UInt32(data, "user");
            if (!user || *user != self) return "it is for another player";
        }
        for (const char* member : {"gems", "tickets"}) {
            const auto value = DataReader::Int32(data, member);
            if (!value) return fmt::format("\"{}\" is missing or not a whole number in range", member);
            if (*value < 0) return fmt::format("\"{}\" is negative", member);
        }
        return "";
    }();
    if (!refused.empty()) {
        Log::Warning("Advertisement reward refused: {}; asking the server for the balances", refused);
        StoreManager::Instance().ReloadBalances();
        return;
    }
    // Both values can be dereferenced without a test because the loop above has already read them
    // from the same data.
    profile->gems = *DataReader::Int32(data, "gems");
    profile->tickets = *DataReader::Int32(data, "tickets");
    Log::Info("Advertisement reward: {} gems, {} tickets", profile->gems, profile->tickets);
    // Raised after both balances are set, so listeners do not see new gems beside old tickets.
    StoreManager::Instance().OnBalancesChanged.Raise();
}

const char* AdManager::StateName(State state) {
    switch (state) {
        case State::NotCreated:
            return "NotCreated";
        case State::Loading:
            return "Loading";
        case State::Loaded:
            return "Loaded";
        case State::Showing:
            return "Showing";
        case State::NoFill:
            return "NoFill";
        case State::Failed:
            return "Failed";
    }
    return "Unknown";
}

void AdManager::SetBackend(std::shared_ptr<AdBackend> service) {
    backend = std::move(service);
    for (AdUnit unit : {AdUnit::Rewarded, AdUnit::Interstitial}) {
        auto& slot = SlotOf(unit);
        // Makes loads still under way at the previous service stale. A load started under
        // generation 1 finds 2 when it completes and leaves the slot alone.
        ++slot.generation;
        slot.state = State::NotCreated;
        // With a null backend both slots stay NotCreated, which is how Reset switches
        // advertisements off.
        if (backend) Load(unit);
    }
    if (backend) Log::Info("Init Success");
}

void AdManager::SetPresenter(Presenter show, std::function<void()> takeAway) {
    presenter = std::move(show);
    dismiss = std::move(takeAway);
}

void AdManager::EndInterstitial() {
    // Nothing is dismissed unless an interstitial is up, so a rewarded ad in the same window is
    // left alone. The state is not changed here; that happens in the closing callback given to the
    // presenter.
    if (interstitial.state != State::Showing) return;
    Log::Info("The interstitial advertisement is taken away: its break is over");
    if (dismiss) dismiss();
}

AdManager::State AdManager::GetState(AdUnit unit) const {
    return SlotOf(unit).state;
}

void AdManager::Retry(AdUnit unit) {
    const State state = SlotOf(unit).state;
    // Limited to the two states where a load has ended without an ad; in the others a load is
    // running or an ad is already held.
    if (backend && (state == State::NoFill || state == State::Failed)) Load(unit);
}

void AdManager::Reset() {
    // The presenter goes first, so from here on no request can reach the window.
    presenter = nullptr;
    dismiss = nullptr;
    SetBackend(nullptr);
}

void AdManager::Load(AdUnit unit) {
    auto& slot = SlotOf(unit);
    // Set before the call, because a backend that answers at once would otherwise have its result
    // overwritten with Loading.
    slot.state = State::Loading;
    const unsigned generation = slot.generation;
    backend->Load(unit, [this, unit, generation](AdLoadResult result) {
        auto& slot = SlotOf(unit);
        if (slot.generation != generation) return;  // the backend changed meanwhile
        switch (result.outcome) {
            case AdLoadResult::Outcome::Loaded:
                slot.ad = std::move(result.ad);
                slot.state = State::Loaded;
                Log::Info("Load Success: {}", AdUnitName(unit));
                break;
            case AdLoadResult::Outcome::NoFill:
                slot.state = State::NoFill;
                Log::Info("No {} advertisement to show", AdUnitName(unit));
                break;
            case AdLoadResult::Outcome::Error:
                slot.state = State::Failed;
                Log::Warning("The {} advertisement failed to load: {}", AdUnitName(unit), result.error);
                break;
        }
    });
}

void AdManager::ShowInterstitial(Completion onDone) {
    Show(AdUnit::Interstitial, nullptr, std::move(onDone));
}

void AdManager::ShowRewardedAd(const std::string& userId, const std::string& data, Completion onDone) {
    // The token is read at the time of the request, so the claim belongs to the player signed in
    // now.
    const AdRewardClaim claim{userId, Player::Instance().database.online.token, data};
    Show(AdUnit::Rewarded, &claim, std::move(onDone));
}

void AdManager::Show(AdUnit unit, const AdRewardClaim* claim, Completion onDone) {
    auto& slot = SlotOf(unit);
    // Holds onDone by reference, so it may be used only in the early returns, before onDone is
    // moved into the closing callback.
    const auto answer = [&onDone](bool shown) {
        if (onDone) onDone(shown);
    };
    if (!backend) {
        Log::Info("No advertisement service: {} not shown", AdUnitName(unit));
        return answer(false);
    }
    if (slot.state != State::Loaded || !presenter) {
        Log::Info("{} Ad Not Ready: {}", unit == AdUnit::Rewarded ? "Rewarded" : "Interstitial",
                  presenter ? StateName(slot.state) : "no ad window");
        // This request is still answered false; the new load can only serve a later one. While an
        // ad is Loading or Showing, no second load is started.
        if (slot.state == State::NoFill || slot.state == State::Failed) Load(unit);
        return answer(false);
    }
    // Has to be set before the presenter runs. With no ad window the presenter calls back at once
    // and the slot goes on to Loading, which a later assignment would undo.
    slot.state = State::Showing;
    const unsigned generation = slot.generation;
    // The claim points to a local of ShowRewardedAd that is gone by the time the ad closes, so the
    // callback takes its own copy. Interstitials pass null and report nothing.
    std::optional<AdRewardClaim> reward;
    if (claim) reward = *claim;
    presenter(slot.ad, unit == AdUnit::Rewarded,
              [this, unit, generation, reward = std::move(reward), onDone = std::move(onDone)](bool watched) {
                  auto& slot = SlotOf(unit);
                  // Copied before the next load starts, because that load writes its ad into the
                  // same slot while the report still needs the one just watched.
                  const AdCreative shown = slot.ad;
                  Log::Info("Ad Closed");
                  // After a change of backend the slot has already been loaded by SetBackend, so
                  // no further load is started here.
                  if (slot.generation == generation && backend) Load(unit);
                  if (watched && reward && backend) {
                      backend->ReportWatched(shown, *reward, [unit](bool accepted) {
                          if (!accepted)
                              Log::Warning("The ad service did not accept the {} view", AdUnitName(unit));
                      });
                  }
                  // Tells the caller whether the ad was watched, without waiting for the service
                  // to accept the view.
                  if (onDone) onDone(watched);
              });
}
