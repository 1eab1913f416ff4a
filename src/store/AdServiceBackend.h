// AdServiceBackend: the development ad service (vorlo-adservice) over HTTPS, at the "adServiceUrl"
// setting. A load asks for the unit's ad on behalf of this app (its id at the service, the
// "adServiceId" setting) and then fetches its picture; a watched rewarded ad is reported with the
// player's id, token and offer data, which the service passes on to the game server.
#pragma once

#include "store/AdBackend.h"

#include <string>

class AdServiceBackend final : public AdBackend {
  public:
    AdServiceBackend(std::string baseUrl, std::string appId);

    void Load(AdUnit unit, std::function<void(AdLoadResult)> onDone) override;
    void ReportWatched(const AdCreative& ad, const AdRewardClaim& claim,
                       std::function<void(bool)> onDone) override;

  private:
    std::string baseUrl;  // "https://host:port", no trailing slash
    std::string appId;
};
