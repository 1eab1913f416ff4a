// AdBackend: what AdManager asks of an advertisement service — fill an ad unit, and hear that a
// rewarded ad was watched to its end so that the service can confirm the reward to the game server.
// The development service speaks HTTPS (AdServiceBackend); a phone build puts a mediation SDK here.
// Completions run on the main thread, exactly once each.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class AdUnit { Rewarded, Interstitial };

// The ad unit's name at the service: "rewarded" or "interstitial".
const char* AdUnitName(AdUnit unit);

// One ad ready to show.
struct AdCreative {
    std::string id;                     // the service's id of this impression
    std::string headline;               // a line shown with the picture
    std::vector<std::uint8_t> picture;  // PNG bytes; empty shows the headline alone
    float seconds = 5;                  // how long it runs before it may be closed
};

struct AdLoadResult {
    enum class Outcome { Loaded, NoFill, Error };
    Outcome outcome = Outcome::Error;
    AdCreative ad;      // when Loaded
    std::string error;  // when Error: why, for the log
};

// Who watched a rewarded ad and for which offer; the service passes it on with its confirmation.
struct AdRewardClaim {
    std::string userId;  // decimal
    std::string token;   // the player's sign-in token; never logged
    std::string data;    // the offer data, JSON text
};

class AdBackend {
  public:
    virtual ~AdBackend() = default;
    virtual void Load(AdUnit unit, std::function<void(AdLoadResult)> onDone) = 0;
    // `onDone` hears whether the service accepted the view.
    virtual void ReportWatched(const AdCreative& ad, const AdRewardClaim& claim,
                               std::function<void(bool)> onDone) = 0;
};
