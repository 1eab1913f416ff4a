// AdManager: the advertisements of the game. There is no advertisement service yet: an interstitial
// reports at once that none was shown, so a match's ad break never waits on it. Main thread only.
#pragma once

#include <functional>

class AdManager {
  public:
    // Told whether an advertisement was shown to its end.
    using Completion = std::function<void(bool shown)>;

    // Created on first use; lives until the process ends.
    static AdManager& Instance();

    // Shows an interstitial advertisement; `onDone` runs once it is over (or could not be shown).
    void ShowInterstitial(Completion onDone);

  private:
    AdManager() = default;
};
