// AdWindow: counts down on real time, so a game time scale cannot stretch or shorten an ad.
#include "store/AdWindow.h"

#include "shell/UIManager.h"

#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/net/PictureDecoder.h"
#include "platform/ui/Node.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using Platform::Log;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

// Both buttons do the same thing. What tells a finished ad from a skipped one is the time
// remaining when Settle runs, not which button was tapped.
void AdWindow::OnInitialized() {
    if (auto* button = closeButton.Get()) button->onClick.Add([this] { Close(); });
    if (auto* button = skipButton.Get()) button->onClick.Add([this] { Close(); });
}

void AdWindow::Present(const AdCreative& ad, bool rewarded, std::function<void(bool)> onClosed) {
    Settle();  // an ad still open ends, unwatched, before the next takes the window
    pending = std::move(onClosed);
    rewardedAd = rewarded;
    // A negative length becomes 0, and an ad of length 0 is over from the start: ShowTime offers
    // the close button at once.
    total = remaining = std::max(ad.seconds, 0.0f);
    if (auto* label = headline.Get()) label->SetText(ad.headline);
    if (auto* label = tag.Get()) label->SetText(rewarded ? "Watch to earn your reward" : "Advertisement");
    if (auto* image = picture.Get()) {
        std::string problem;
        // With no picture data, problem stays empty, so an ad that simply has no picture logs no
        // warning.
        auto decoded =
            ad.picture.empty() ? std::nullopt : Platform::PictureDecoder::Decode(ad.picture, &problem);
        if (!problem.empty()) Log::Warning("The advertisement's picture is unreadable: {}", problem);
        // A picture shows in its own colours; without one the box keeps the layout's colour.
        if (decoded) {
            // Saved only once, before the first change to white; saving again for a later ad would
            // record white as the layout's colour.
            if (!plain) plain = image->GetColor();
            image->SetColor(Platform::Color::White());
            image->SetPicture(std::make_shared<const Platform::Picture>(std::move(*decoded)));
        } else {
            // While plain is empty no picture has been shown yet, so the box still has its own
            // colour.
            if (plain) image->SetColor(*plain);
            image->SetPicture(nullptr);
        }
        if (auto* box = placeholder.Get()) box->SetActive(!decoded);
    }
    // Runs before the window opens, so it doesn't appear with the previous ad's countdown or
    // buttons.
    ShowTime();
    UIManager::Instance().ToggleWindow(this, true, DisableMode::None, true, 0.25f);
}

// Only hides the window; the presenter's caller gets its answer from Settle, through
// OnWindowClosed.
void AdWindow::Close() {
    UIManager::Instance().ToggleWindow(this, false, DisableMode::None, true, 0.25f);
}

void AdWindow::OnWindowClosed() {
    Settle();
}

// Answers at most once per ad, so the calls from Present and OnWindowClosed can't both report it.
// It reads remaining, which is why Present must call it before setting the new ad's time.
void AdWindow::Settle() {
    if (!pending) return;
    // Emptied before the call, so a callback that presents another ad finds nothing pending and
    // its own callback isn't cleared afterwards.
    auto done = std::move(pending);
    pending = nullptr;
    done(remaining <= 0);
}

void AdWindow::UIUpdate() {
    if (!pending || remaining <= 0) return;
    // Clamped to exactly 0: with 0.01 s left and a 0.016 s frame the ad ends here, and the check
    // above stops further updates.
    remaining =
        std::max(0.0f, remaining - static_cast<float>(Platform::FrameTime::Instance().UnscaledDelta()));
    ShowTime();
}

void AdWindow::ShowTime() {
    const bool over = remaining <= 0;
    if (auto* button = closeButton.Get()) button->GetNode().SetActive(over);
    if (auto* button = skipButton.Get()) button->GetNode().SetActive(rewardedAd && !over);
    // With 10 s in total and 2.5 s left the bar is at 0.75; a total of 0 shows a full bar and
    // avoids the division.
    if (auto* bar = progress.Get()) bar->SetFillAmount(total > 0 ? 1 - remaining / total : 1);
    if (auto* label = countdown.Get()) {
        if (over)
            label->SetText(rewardedAd ? "Reward earned" : "");
        else
            label->SetText(fmt::format("{}", static_cast<int>(std::ceil(remaining))));
    }
}
