// FrameTimes: frame times in milliseconds with their order statistics, and the baseline every frame
// benchmark sets them against: a full software render of the empty background at a phone's size.
#pragma once

#include "platform/render/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace Bench {

constexpr int phoneWidth = 1080, phoneHeight = 2340;

// Frame times in milliseconds and their order statistics.
struct FrameTimes {
    std::vector<double> ms;
    double Percentile(double p) const {
        if (ms.empty()) return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(rank, sorted.size() - 1)];
    }
    double P50() const { return Percentile(50); }
    double P99() const { return Percentile(99); }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// A full software render of the empty background at the phone's size: the least any frame costs.
inline FrameTimes EmptyBackgroundRenders(int frames) {
    FrameTimes times;
    auto renderer = Platform::SdlRenderer::CreateOffscreen(phoneWidth, phoneHeight);
    if (!renderer) return times;
    Platform::Canvas canvas;
    canvas.SetReferenceResolution({1080, 1920}, 0);
    canvas.SetScreenSize(phoneWidth, phoneHeight);
    Platform::Node& backdrop = canvas.Root().CreateChild("Background");
    backdrop.Stretch();
    backdrop.AddComponent<Platform::Image>().color = *Platform::Color::FromHex("#14123A");
    canvas.Layout();
    renderer->Render(canvas);
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        renderer->Render(canvas);
        times.ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

}  // namespace Bench
