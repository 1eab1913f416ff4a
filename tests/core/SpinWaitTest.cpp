#include "platform/core/SpinWait.h"

#include <gtest/gtest.h>

#include <chrono>

using Platform::SpinWait;
using Clock = SpinWait::Clock;
using namespace std::chrono_literals;

namespace {

// The thread's count of being taken off its core, as the test sets it.
long switches = 0;
long Switches() {
    return switches;
}

}  // namespace

TEST(SpinWait, EndsWhenTheLookFindsItOrAtTheDeadline) {
    SpinWait spin(Switches);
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

// Once a spin has seen its thread taken off its core, spins give up at once, without a look, until
// the back-off has passed; then they spin again. Being taken off between spins, while the thread did
// other work, is no reason to stop.
TEST(SpinWait, GivesUpForAWhileAfterASpinThatLostItsCore) {
    SpinWait spin(Switches, 2ms);
    int looks = 0;
    const auto look = [&] { return ++looks > 0; };
    ++switches;
    EXPECT_TRUE(spin.Until(Clock::now() + 1h, look));

    EXPECT_FALSE(spin.Until(Clock::now() + 1ms, [] { return ++switches < 0; }));
    EXPECT_FALSE(spin.Until(Clock::now() + 1h, look));
    EXPECT_EQ(looks, 1) << "a spin while backing off looked";

    const auto backedOff = Clock::now() + 2ms;
    while (Clock::now() < backedOff) {
    }
    EXPECT_TRUE(spin.Until(Clock::now() + 1h, look));
}
