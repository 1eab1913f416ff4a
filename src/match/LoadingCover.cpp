// LoadingCover: one opening of the loading screen answers every caller waiting for it.
#include "match/LoadingCover.h"

#include "platform/core/Log.h"
#include "shell/UIManager.h"

#include <utility>
#include <vector>

using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace LoadingCover {
namespace {

// Two lists hold the callbacks that wait, one for the screen covering and one for it having gone.
// A request adds its callback to its list and toggles the window, and the toggle's completion
// hands the whole list to RunAll, so one completion answers several requests.
constexpr const char* LoadingId = "Loading";
constexpr float LoadingTime = 3;

std::vector<std::function<void()>> waitingForCover;
std::vector<std::function<void()>> waitingForUncover;

void RunAll(std::vector<std::function<void()>> callbacks) {
    for (auto& callback : callbacks)
        if (callback) callback();
}

}  // namespace

void Cover(std::function<void()> covered) {
    // Must come before the window check, so that stale callbacks are dropped on either path.
    if (!waitingForUncover.empty()) {
        Platform::Log::Info("Loading screen reopened before it had closed");
        waitingForUncover.clear();
    }
    auto& ui = UIManager::Instance();
    if (!ui.GetWindow(LoadingId)) {
        if (covered) covered();
        return;
    }
    waitingForCover.push_back(std::move(covered));
    // The exchange empties the list before a callback runs, so a callback that calls Cover again
    // joins a fresh list instead of changing the one being walked.
    ui.ToggleWindow(LoadingId, true, DisableMode::None, false, LoadingTime,
                    [] { RunAll(std::exchange(waitingForCover, {})); });
}

void Uncover(std::function<void()> uncovered, float fadeSeconds) {
    auto& ui = UIManager::Instance();
    if (!ui.GetWindow(LoadingId)) {
        if (uncovered) uncovered();
        return;
    }
    waitingForUncover.push_back(std::move(uncovered));
    // 0.5 fades out over 0.5 seconds; 0 or less closes without a fade and passes LoadingTime
    // instead.
    const bool fade = fadeSeconds > 0;
    ui.ToggleWindow(LoadingId, false, DisableMode::None, fade, fade ? fadeSeconds : LoadingTime,
                    [] { RunAll(std::exchange(waitingForUncover, {})); });
}

}  // namespace LoadingCover
