// StageTimes: every value falls in the bucket whose range holds it, and a report gives each stage's
// percentiles within a bucket of the true ones, then starts over.
#include "StageTimes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace ServerTesting {
namespace {

using Server::StageTimes;

TEST(StageTimesTest, EveryValueLiesInItsBucketsRange) {
    for (const std::uint64_t value :
         {0ull, 1ull, 3ull, 4ull, 5ull, 7ull, 8ull, 9ull, 1000ull, 1023ull, 1024ull, 1279ull, 1280ull,
          999'999ull, 20'971'520ull, 1ull << 40, (1ull << 62) + 5}) {
        const std::size_t bucket = StageTimes::Bucket(value);
        EXPECT_GE(StageTimes::BucketTop(bucket), value) << value;
        if (bucket > 0) {
            EXPECT_LT(StageTimes::BucketTop(bucket - 1), value) << value;
        }
        // Four buckets to a doubling: a bucket's top is within a quarter of what it holds.
        if (value >= 4) {
            EXPECT_LE(StageTimes::BucketTop(bucket), value + value / 4) << value;
        }
    }
}

// The figures of one stage in a report: count, p50, p99, max.
struct Figures {
    double count = 0, p50 = 0, p99 = 0, max = 0;
};

Figures Read(const std::string& report, const std::string& stage) {
    const auto at = report.find(" " + stage + " ");
    if (at == std::string::npos) return {};
    std::istringstream words(report.substr(at + stage.size() + 2));
    Figures figures;
    words >> figures.count >> figures.p50 >> figures.p99 >> figures.max;
    return figures;
}

TEST(StageTimesTest, AReportGivesEachStagesPercentilesAndStartsOver) {
    StageTimes times;
    // Handle: 99 fast events of 10 us and one slow one of 5 ms. Queue: nothing.
    for (int i = 0; i < 99; ++i) times.Add(StageTimes::Stage::Handle, 10'000);
    times.Add(StageTimes::Stage::Handle, 5'000'000);
    times.Add(StageTimes::Stage::InServer, -3);  // a clock step back counts as no time

    const std::string report = times.TakeReport();
    const Figures handle = Read(report, "handle");
    EXPECT_EQ(handle.count, 100);
    EXPECT_GE(handle.p50, 10.0);
    EXPECT_LE(handle.p50, 12.5);
    EXPECT_LE(handle.p99, 12.5);  // the one slow event is above the 99th percentile
    EXPECT_EQ(handle.max, 5000.0);
    EXPECT_EQ(Read(report, "queue").count, 0);
    EXPECT_EQ(Read(report, "in_server").count, 1);
    EXPECT_EQ(Read(report, "in_server").max, 0);

    EXPECT_EQ(Read(times.TakeReport(), "handle").count, 0);
}

}  // namespace
}  // namespace ServerTesting
