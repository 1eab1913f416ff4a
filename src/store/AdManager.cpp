// AdManager: without an advertisement service every request ends at once, unshown.
#include "store/AdManager.h"

#include "platform/core/Log.h"

AdManager& AdManager::Instance() {
    static AdManager instance;
    return instance;
}

void AdManager::ShowInterstitial(Completion onDone) {
    Platform::Log::Info("No advertisement service: interstitial not shown");
    if (onDone) onDone(false);
}
