// StageTimes: lock-free histograms of the server's stages.
#include "StageTimes.h"

#include <fmt/format.h>
#include <algorithm>
#include <bit>

namespace Server {
namespace {

// Counts durations in one histogram per stage, with buckets that widen as values grow, and turns
// them into a text line. Add finds its bucket with Bucket; TakeReport goes back from a bucket to a
// time with BucketTop, so the two must stay exact inverses. The names stand in the order of Stage,
// whose values index the histograms as well.
constexpr std::array<const char*, StageTimes::kStages> kNames{
    "queue", "handle", "turn", "to_io", "write_wait", "tls_write", "in_server", "io_lag"};
static_assert(kNames.back() != nullptr, "every stage has a name");

}  // namespace

std::size_t StageTimes::Bucket(std::uint64_t nanoseconds) {
    if (nanoseconds < 4) return static_cast<std::size_t>(nanoseconds);
    const int top = std::bit_width(nanoseconds) - 1;  // at least 2
    // The highest set bit picks the doubling and the two bits below it the quarter. For 1000, top
    // is 9 and the quarter 3, so the bucket is 36 + 3 - 4 = 35; BucketTop(35) gives 1023.
    return static_cast<std::size_t>(top) * 4 + ((nanoseconds >> (top - 2)) & 3u) - 4;
}

std::uint64_t StageTimes::BucketTop(std::size_t bucket) {
    if (bucket < 4) return bucket;
    const std::size_t top = (bucket + 4) / 4;
    const std::uint64_t quarter = (bucket + 4) % 4;
    return ((4 + quarter + 1) << (top - 2)) - 1;
}

void StageTimes::Add(Stage stage, std::int64_t nanoseconds) {
    // A negative duration counts as 0; cast directly, it would become a huge unsigned value.
    const auto value = static_cast<std::uint64_t>(std::max<std::int64_t>(0, nanoseconds));
    auto& histogram = stages[static_cast<std::size_t>(stage)];
    histogram.counts[std::min(Bucket(value), kBuckets - 1)].fetch_add(1, std::memory_order_relaxed);
    auto seen = histogram.max.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once value is stored or another thread has
    // stored one at least as large.
    while (value > seen && !histogram.max.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

std::string StageTimes::TakeReport() {
    std::string report = "stage times (us, count p50 p99 max):";
    for (std::size_t stage = 0; stage < kStages; ++stage) {
        auto& histogram = stages[stage];
        std::array<std::uint64_t, kBuckets> counts{};
        std::uint64_t total = 0;
        // Reading and zeroing are one atomic step, so a sample added meanwhile is counted in this
        // report or the next, not lost.
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
            total += counts[bucket] = histogram.counts[bucket].exchange(0, std::memory_order_relaxed);
        const std::uint64_t max = histogram.max.exchange(0, std::memory_order_relaxed);
        const auto percentile = [&](double share) -> double {
            if (total == 0) return 0;
            // The rank counts from 1: with 100 samples, p99 wants the 99th smallest. Capping the
            // bucket's top at max keeps a lone 1000 ns sample at 1.0 us instead of 1.023.
            const auto wanted = static_cast<std::uint64_t>(share * static_cast<double>(total - 1)) + 1;
            std::uint64_t seen = 0;
            for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
                if ((seen += counts[bucket]) >= wanted)
                    return static_cast<double>(std::min(BucketTop(bucket), max)) / 1000.0;
            return static_cast<double>(max) / 1000.0;
        };
        report += fmt::format(" {} {} {:.1f} {:.1f} {:.1f};", kNames[stage], total, percentile(0.5),
                              percentile(0.99), static_cast<double>(max) / 1000.0);
    }
    return report;
}

}  // namespace Server
