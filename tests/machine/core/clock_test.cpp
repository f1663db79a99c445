// Virtual time: events in time order, idle jumps, the stop request.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "runtime/cpu.h"

namespace machine {
namespace {

TEST(Clock, RunsDueEventsInOrderWithTheClockAtTheirTime) {
  Clock clock;
  std::vector<std::pair<int, Nanoseconds>> seen;
  clock.schedule_at(300, [&] { seen.push_back({3, clock.now_ns()}); });
  clock.schedule_at(100, [&] { seen.push_back({1, clock.now_ns()}); });
  Clock::EventId dropped = clock.schedule_at(200, [&] { seen.push_back({2, clock.now_ns()}); });
  clock.cancel(dropped);
  clock.advance(250);
  EXPECT_EQ(seen, (std::vector<std::pair<int, Nanoseconds>>{{1, 100}}));
  EXPECT_EQ(clock.now_ns(), 250u);
  EXPECT_TRUE(clock.skip_to_next_event());
  EXPECT_EQ(clock.now_ns(), 300u);
  EXPECT_FALSE(clock.skip_to_next_event());
}

TEST(Clock, EachPlatformCallCostsTime) {
  Machine m({});
  Nanoseconds before = m.clock().now_ns();
  m.run_program(
      [] {
        for (int i = 0; i < 10; ++i) runtime::peek8(0, 0);
        return 0;
      },
      "");
  EXPECT_GE(m.clock().now_ns() - before, 10 * PLATFORM_CALL_NS);
}

TEST(Machine, AStopRequestUnwindsTheProgram) {
  Machine m({});
  bool after = false;
  m.clock().schedule_in(NS_PER_MS, [&] { m.request_stop(); });
  RunResult result = m.run_program(
      [&] {
        for (;;) runtime::peek8(0, 0);
        after = true;
        return 0;
      },
      "");
  EXPECT_FALSE(result.ended);
  EXPECT_FALSE(after);
}

}  // namespace
}  // namespace machine
