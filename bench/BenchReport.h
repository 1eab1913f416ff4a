// BenchReport: timing helpers and the one-line report format every benchmark prints:
//   name: value unit (target ...)
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace Bench {

// Best of `rounds` runs of `body`, in seconds: the least disturbed run is the fairest comparison.
inline double BestOf(int rounds, const std::function<void()>& body) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

inline void Report(const std::string& name, double value, const std::string& unit, const std::string& target) {
    std::printf("%s\n", fmt::format("{}: {:.3f} {} (target {})", name, value, unit, target).c_str());
    std::fflush(stdout);
}

inline std::string SourceFile(const std::string& relative) {
    return std::string(VORLO_SOURCE_ROOT) + "/" + relative;
}

}  // namespace Bench
