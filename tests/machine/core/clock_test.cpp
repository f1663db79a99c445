// Virtual time: events in time order, the next event, idle jumps, the stop request.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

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

// The clock keeps the time of the next event aside for the platform calls' quick check:
// it has to follow cancels, events that schedule others and the queue running dry.
TEST(Clock, TheNextEventFollowsEveryChangeOfTheQueue) {
  constexpr Nanoseconds NONE = std::numeric_limits<Nanoseconds>::max();
  Clock clock;
  std::vector<int> seen;
  EXPECT_EQ(clock.next_event_ns(), NONE);
  clock.schedule_at(500, [&] { seen.push_back(5); });
  Clock::EventId dropped = clock.schedule_at(100, [&] { seen.push_back(0); });
  EXPECT_EQ(clock.next_event_ns(), 100u);
  clock.cancel(dropped);
  EXPECT_EQ(clock.next_event_ns(), 500u);
  clock.schedule_at(100, [&] {
    seen.push_back(1);
    clock.schedule_at(150, [&] { seen.push_back(15); });
  });
  clock.advance(99);
  EXPECT_TRUE(seen.empty());
  clock.advance(1);  // due exactly at its time
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_EQ(clock.now_ns(), 100u);
  EXPECT_EQ(clock.next_event_ns(), 150u);
  clock.advance(400);
  EXPECT_EQ(seen, (std::vector<int>{1, 15, 5}));
  EXPECT_EQ(clock.now_ns(), 500u);
  EXPECT_EQ(clock.next_event_ns(), NONE);
  clock.advance(7);
  EXPECT_EQ(clock.now_ns(), 507u);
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
