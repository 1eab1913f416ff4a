#include "platform/core/SpinWait.h"

#include <gtest/gtest.h>

#include <chrono>

using Platform::SpinWait;
using Clock = SpinWait::Clock;
using namespace std::chrono_literals;

namespace {

// Stands for the thread being off its core: a look that finds nothing, after a gap far longer than
// the spin's preemption threshold.
bool LostCore() {
    const auto until = Clock::now() + 3 * SpinWait::DefaultPreempted;
    while (Clock::now() < until) {
    }
    return false;
}

}  // namespace

TEST(SpinWait, EndsWhenTheLookFindsItOrAtTheDeadline) {
    SpinWait spin(1h);  // a busy machine taking the core away meanwhile does not end these
    int looks = 0;
    EXPECT_TRUE(spin.Until(Clock::now() + 1h, [&] { return ++looks == 5; }));
    EXPECT_EQ(looks, 5);

    const auto deadline = Clock::now() + 2ms;
    EXPECT_FALSE(spin.Until(deadline, [] { return false; }));
    EXPECT_GE(Clock::now(), deadline);
    // A deadline already past: no look at all.
    looks = 0;
    EXPECT_FALSE(spin.Until(Clock::now() - 1ms, [&] { return ++looks > 0; }));
    EXPECT_EQ(looks, 0);
}

// A spin that lost its core makes the spins after it give up at once, without a look, until the
// back-off has passed; then they spin again. A slow look that finds work is no lost core.
TEST(SpinWait, BacksOffAfterASpinThatLostItsCore) {
    SpinWait spin(SpinWait::DefaultPreempted, 1h);
    EXPECT_TRUE(spin.Until(Clock::now() + 1h, [] { return !LostCore(); }));
    EXPECT_TRUE(spin.Until(Clock::now() + 1h, [] { return true; })) << "working is not losing the core";
    EXPECT_FALSE(spin.Until(Clock::now() + 1h, LostCore));
    int looks = 0;
    EXPECT_FALSE(spin.Until(Clock::now() + 1h, [&] { return ++looks > 0; }));
    EXPECT_EQ(looks, 0);

    SpinWait brief(SpinWait::DefaultPreempted, 1ms);
    EXPECT_FALSE(brief.Until(Clock::now() + 1h, LostCore));
    const auto backedOff = Clock::now() + 1ms;
    while (Clock::now() < backedOff) {
    }
    EXPECT_TRUE(brief.Until(Clock::now() + 1h, [] { return true; }));
}
