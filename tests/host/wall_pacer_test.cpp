// The virtual clock held to the wall clock: how long the window sleeps, what input
// does to a sleep, and what happens when the machine falls behind.
#include <gtest/gtest.h>

#include <vector>

#include "host/wall_pacer.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using machine::NS_PER_MS;

// A wall clock that moves only when the pacer sleeps (or the test says so).
class Pacing : public testing::Test {
 protected:
  bool sleep(std::chrono::nanoseconds time) {
    sleeps.push_back(time);
    if (input_after && time > *input_after) {
      now += *input_after;
      return true;
    }
    now += time;
    return false;
  }

  WallPacer::WallTime start = std::chrono::steady_clock::time_point(1h);
  WallPacer::WallTime now = start;
  std::vector<std::chrono::nanoseconds> sleeps;
  std::optional<std::chrono::nanoseconds> input_after;
  WallPacer pacer{0, start, [this] { return now; }, [this](std::chrono::nanoseconds time) { return sleep(time); }};
};

TEST_F(Pacing, SleepsUntilTheWallClockReachesTheVirtualTime) {
  pacer.wait_for(20 * NS_PER_MS);
  EXPECT_EQ(now - start, 20ms);
  now += 5ms;  // the machine's work took 5 ms of wall time
  pacer.wait_for(30 * NS_PER_MS);
  EXPECT_EQ(now - start, 30ms);
  EXPECT_EQ(sleeps, (std::vector<std::chrono::nanoseconds>{20ms, 5ms}));
}

TEST_F(Pacing, ATimeAlreadyPassedDoesNotSleep) {
  now += 50ms;
  pacer.wait_for(20 * NS_PER_MS);
  EXPECT_TRUE(sleeps.empty());
  // Still within the lag the pacer makes up: the next event comes at once as well.
  pacer.wait_for(60 * NS_PER_MS);
  EXPECT_EQ(now - start, 60ms);
  EXPECT_EQ(sleeps, (std::vector<std::chrono::nanoseconds>{10ms}));
}

// The window's machine starts at hervo's start: the time the window took to open is
// made up before the pacer holds it back.
TEST_F(Pacing, AStartInThePastIsMadeUpFirst) {
  WallPacer started_earlier{0, now - 30ms, [this] { return now; },
                            [this](std::chrono::nanoseconds time) { return sleep(time); }};
  started_earlier.wait_for(30 * NS_PER_MS);
  EXPECT_TRUE(sleeps.empty());
  started_earlier.wait_for(45 * NS_PER_MS);
  EXPECT_EQ(sleeps, (std::vector<std::chrono::nanoseconds>{15ms}));
}

TEST_F(Pacing, InputEndsTheSleepAtOnce) {
  input_after = 3ms;
  pacer.wait_for(20 * NS_PER_MS);
  EXPECT_EQ(now - start, 3ms);
  EXPECT_EQ(sleeps.size(), 1u);
  // The clock has not moved: the next wait still aims at the same wall time.
  input_after.reset();
  pacer.wait_for(20 * NS_PER_MS);
  EXPECT_EQ(now - start, 20ms);
}

TEST_F(Pacing, TimeLostBeyondTheLagIsDroppedNotMadeUp) {
  now += 500ms;  // a long piece of work
  pacer.wait_for(10 * NS_PER_MS);
  EXPECT_TRUE(sleeps.empty());
  // Virtual 10 ms now stands at the wall time of now: 20 ms waits 10 ms from here.
  WallPacer::WallTime resumed = now;
  pacer.wait_for(20 * NS_PER_MS);
  EXPECT_EQ(now - resumed, 10ms);
}

TEST_F(Pacing, NoEventToWaitForSleepsABitAndReturns) {
  pacer.wait_for(UINT64_MAX);
  EXPECT_EQ(sleeps, (std::vector<std::chrono::nanoseconds>{WallPacer::IDLE_WAIT}));
}

}  // namespace
}  // namespace host
