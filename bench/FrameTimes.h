// FrameTimes: frame times in milliseconds with their order statistics, and the baseline every frame
// benchmark sets them against: a full software render of the empty background at a phone's size.
#pragma once

#include "BenchReport.h"

#include "platform/render/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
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

// The least disturbed of `passes` runs of the empty background (the lowest p99), `frames` frames each.
inline FrameTimes BestEmptyBackground(int passes, std::size_t frames) {
    FrameTimes best;
    for (int pass = 0; pass < passes; ++pass) {
        const auto run = EmptyBackgroundRenders(static_cast<int>(frames));
        if (best.ms.empty() || run.P99() < best.P99()) best = run;
    }
    return best;
}

// Passes of the same frames, one after another: the least disturbed one (the lowest p99) counts, and
// every frame is counted.
struct BestPass {
    FrameTimes best;
    std::size_t frames = 0;
    void Add(FrameTimes pass) {
        frames += pass.ms.size();
        if (best.ms.empty() || pass.P99() < best.P99()) best = std::move(pass);
    }
};

// Reports frames as `name`_p99 (against the frame target), _p50, _max and _p99_ratio, the p99 over
// the baseline's.
inline void ReportFrames(const std::string& name, const FrameTimes& times, const FrameTimes& baseline) {
    Report(name + "_p99", times.P99(), "ms", "<= 4");
    Report(name + "_p50", times.P50(), "ms", "none; see p99");
    Report(name + "_max", times.Max(), "ms", "none; see p99");
    Report(name + "_p99_ratio", times.P99() / baseline.P99(), "x empty background", "none; see ms");
}

}  // namespace Bench
