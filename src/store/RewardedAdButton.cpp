// RewardedAdButton: follows the rewarded unit's state every frame, so the row changes the moment an
// ad loads, starts or fails, whoever asked for it.
#include "store/RewardedAdButton.h"

#include "persist/Player.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

using Platform::Log;

// For "gems" this gives {"offer":"gems","platform":"android"}; ordered_json keeps the keys in the
// order written, and dump() escapes the text.
std::string RewardedAdButton::OfferData(const std::string& offer) {
    return nlohmann::ordered_json{{"offer", offer}, {"platform", "android"}}.dump();
}

// The layout's texts have to be read here, before the first Render overwrites them; Render puts
// them back whenever an ad is ready.
void RewardedAdButton::Awake() {
    // Decided once: a later change to offer is not checked again, and an invalid row neither
    // retries a load nor reacts to a tap.
    valid = offer == "gems" || offer == "ticket";
    if (!valid) Log::Error("A watch-an-ad button with an unknown offer \"{}\"; it stays off", offer);
    if (auto* text = label.Get()) readyText = text->Text();
    if (auto* line = status.Get()) readyStatus = line->Text();
    if (auto* tappable = tap ? button.Get() : nullptr) {
        // The handler holds a weak reference, so a tap that arrives after the row is gone does
        // nothing.
        const Platform::WeakRef<RewardedAdButton> self(this);
        tappable->onClick.Add([self] {
            if (auto* row = self.Get()) row->Tap();
        });
    }
}

void RewardedAdButton::OnEnable() {
    // A screen offering the ad opened: a unit that found nothing earlier looks again.
    if (valid) AdManager::Instance().Retry(AdUnit::Rewarded);
    shown.reset();
    // Drawn at once instead of waiting for the next Update, and after Retry, so that a load it has
    // started already shows.
    Render(AdManager::Instance().GetState(AdUnit::Rewarded));
}

void RewardedAdButton::Update(double) {
    const auto state = AdManager::Instance().GetState(AdUnit::Rewarded);
    // Texts are set only on a change of state; an empty shown differs from every state and so
    // forces a draw.
    if (state != shown) Render(state);
}

// Acts only in three states: NoFill and Failed start another load, Loaded shows the ad. In
// Loading, Showing and NotCreated a tap just redraws the row.
void RewardedAdButton::Tap() {
    if (!valid) return;
    auto& ads = AdManager::Instance();
    const auto state = ads.GetState(AdUnit::Rewarded);
    if (state == AdManager::State::NoFill || state == AdManager::State::Failed) {
        // Only looks for an ad; once it has loaded, the player has to tap again to watch it.
        ads.Retry(AdUnit::Rewarded);
    } else if (state == AdManager::State::Loaded) {
        const std::string userId = std::to_string(Player::Instance().database.online.userId);
        // The answer changes nothing here: the balances come with the server's push.
        ads.ShowRewardedAd(userId, OfferData(offer), nullptr);
    }
    // The state is read afresh because the calls above may have changed it.
    Render(ads.GetState(AdUnit::Rewarded));
}

// Records the state first, so Update stays quiet until the next change, then picks the whole look
// in one place: whether the button can be tapped, its text and the line beside it.
void RewardedAdButton::Render(AdManager::State state) {
    shown = state;
    using State = AdManager::State;
    struct Look {
        bool tappable;
        std::string text;
        std::string line;
    };
    const Look look = [&]() -> Look {
        // Checked before the state, so a row with an unknown offer stays off even while an ad is
        // loaded.
        if (!valid) return {false, readyText, "Ads aren't available right now."};
        switch (state) {
            case State::Loaded:
                return {true, readyText, readyStatus};
            case State::Loading:
                return {false, "Loading...", "Finding an ad for you..."};
            case State::Showing:
                return {false, "Playing...", readyStatus};
            // Stays tappable, as does Failed, because Tap's retry can only be reached through an
            // enabled button.
            case State::NoFill:
                return {true, "Try again", "No ad to show right now."};
            case State::Failed:
                return {true, "Try again", "Can't reach the ad service."};
            // Leaves the switch for the same "not available" look as an invalid offer. With no
            // default case, a compiler can warn when a new state is left out.
            case State::NotCreated:
                break;
        }
        return {false, readyText, "Ads aren't available right now."};
    }();
    if (auto* tappable = button.Get()) tappable->SetInteractable(look.tappable);
    if (auto* text = label.Get()) text->SetText(look.text);
    if (auto* line = status.Get()) line->SetText(look.line);
}
