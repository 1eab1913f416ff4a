// AdManager: the advertisements of the game. It keeps one ad of each unit loaded from the ad
// service (AdBackend), shows it through the presenter (the "Ad" window) and loads the next one
// after each show. Rewards are never granted here: the service confirms a watched rewarded ad to
// the game server, whose "ad/rewarded" push carries the new balances. Main thread only.
#pragma once

#include "store/AdBackend.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AdManager {
  public:
    // Told whether an advertisement was shown to its end.
    using Completion = std::function<void(bool shown)>;
    // Shows one ad; `onClosed` runs once, with whether it ran to its end before it was closed.
    using Presenter =
        std::function<void(const AdCreative& ad, bool rewarded, std::function<void(bool watched)> onClosed)>;

    enum class State { NotCreated, Loading, Loaded, Showing, NoFill, Failed };

    // Created on first use; lives until the process ends. Registers the "ad/rewarded" handler.
    static AdManager& Instance();

    // Where ads come from and how they are shown. Setting a backend starts loading both units.
    void SetBackend(std::shared_ptr<AdBackend> backend);
    // `dismiss` takes the ad on screen away before its end (its presenter then answers as for an ad
    // closed early).
    void SetPresenter(Presenter presenter, std::function<void()> dismiss = {});

    // Shows an interstitial advertisement; `onDone` runs once it is over (or could not be shown).
    void ShowInterstitial(Completion onDone);
    // Shows a rewarded advertisement for the player `userId` (decimal) with the offer data (JSON
    // text). `onDone` hears false at once when no ad is ready, and false for one closed early.
    void ShowRewardedAd(const std::string& userId, const std::string& data, Completion onDone);

    // Takes the interstitial away if it is on screen: the match it paused went on without it. Its
    // request hears false, once.
    void EndInterstitial();

    // Loads the unit again when it found no fill or failed (a screen that offers it opened).
    void Retry(AdUnit unit);

    // The server's "ad/rewarded" push: its "gems" and "tickets" replace the local balances.
    static void ApplyReward(const nlohmann::ordered_json& data);

    State GetState(AdUnit unit) const;
    static const char* StateName(State state);

    // Back to no backend, no presenter and nothing loaded (tests).
    void Reset();

  private:
    struct Slot {
        State state = State::NotCreated;
        AdCreative ad;
        // Tells a load's completion whether its slot was reset meanwhile.
        unsigned generation = 0;
    };

    AdManager();
    Slot& SlotOf(AdUnit unit) { return unit == AdUnit::Rewarded ? rewarded : interstitial; }
    const Slot& SlotOf(AdUnit unit) const { return unit == AdUnit::Rewarded ? rewarded : interstitial; }
    void Load(AdUnit unit);
    // Shows the unit's loaded ad, or answers false at once; `claim` is for rewarded ads.
    void Show(AdUnit unit, const AdRewardClaim* claim, Completion onDone);

    std::shared_ptr<AdBackend> backend;
    Presenter presenter;
    std::function<void()> dismiss;
    Slot rewarded;
    Slot interstitial;
};
