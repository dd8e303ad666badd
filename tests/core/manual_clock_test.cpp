#include <gtest/gtest.h>

#include "testing/manual_clock/manual_clock.h"

namespace lumra::testing {
namespace {

using namespace std::chrono_literals;

// The subject of a test may leave a wait behind that ends only after the test's clock went,
// as a timer of the system clock may outlive that clock.
TEST(ManualClockTest, ATimerStoppedAfterItsClockWentTouchesNothing) {
  auto clock = std::make_unique<ManualClock>(core::Clock::TimePoint{});
  int ticks = 0;
  auto kept = clock->startPeriodic(10ms, [&] { ++ticks; });
  auto stopped = clock->startPeriodic(10ms, [&] { ++ticks; });
  stopped.reset();
  clock->advance(25ms);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(clock->activeTimers(), 1);
  clock.reset();
  kept.reset();
}

}  // namespace
}  // namespace lumra::testing
