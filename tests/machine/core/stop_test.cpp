// Where a stop the host asks for takes effect: at a platform call of the program's main
// line. A served interrupt, a routine entered on the way and a destructor's calls run to
// their end first; once the stop is due no new interrupt is served; a routine that would
// never end is abandoned after its grace.
#include <gtest/gtest.h>

#include <functional>

#include "machine/core/stop_gate.h"
#include "machine/machine.h"
#include "runtime/cpu.h"

namespace machine {
namespace {

constexpr uint8_t INT_VSYNC = 0x0A;
constexpr uint8_t INT_KEYBOARD = 0x09;
constexpr uint8_t INT_ROUTINE = 0xF0;
constexpr uint8_t INT_KEYBOARD_BIOS = 0x18;
constexpr int IRQ_KEYBOARD = 1;
constexpr int CALLS = 40;

class Stop : public testing::Test {
 public:
  // The piece of code under test: asks for the stop at its first call, then makes the
  // rest of its calls.
  void asking_piece() {
    for (int i = 0; i < CALLS; ++i) {
      if (i == 0) m.request_stop();
      runtime::peek8(0, 0);
      ++made;
    }
  }

  void set_vector(uint8_t number, Handler handler) { m.cpu().set_vector(number, runtime::install_handler(handler)); }
  void end_of_interrupt() { runtime::out8(PORT_PIC_MASTER_COMMAND, PIC_EOI); }

  // Runs `start` and then polls for ever; the run must end by the stop.
  RunResult run(const std::function<void()>& start) {
    return m.run_program(
        [&]() -> int {
          start();
          for (;;) runtime::peek8(0, 0);
        },
        "");
  }

  Machine m{{}};
  int made = 0;
};

struct Place {
  const char* name;
  std::function<void(Stop&)> start;
};

class StopInside : public Stop, public testing::WithParamInterface<Place> {};

struct Cleanup {
  Stop& test;
  ~Cleanup() {
    runtime::CleanupCalls cleanup;
    test.asking_piece();
  }
};

TEST_P(StopInside, ThePieceUnderWayRunsToItsEndAndTheRunStops) {
  RunResult result = run([&] { GetParam().start(*this); });
  EXPECT_FALSE(result.ended);
  EXPECT_EQ(made, CALLS);
  EXPECT_EQ(m.pic().in_service(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, StopInside,
    testing::Values(
        Place{"ServedInterrupt",
              [](Stop& t) {
                t.set_vector(INT_VSYNC, [&t](Regs&) {
                  t.asking_piece();
                  t.end_of_interrupt();
                });
                t.m.pic().raise(IRQ_VSYNC);
              }},
        // As MXDRV calls the hook chain from its tick.
        Place{"RoutineFarCalledFromAServedInterrupt",
              [](Stop& t) {
                FarPtr hook = runtime::install_handler([&t](Regs&) { t.asking_piece(); });
                t.set_vector(INT_VSYNC, [&t, hook](Regs& regs) {
                  runtime::far_call(hook, regs);
                  t.end_of_interrupt();
                });
                t.m.pic().raise(IRQ_VSYNC);
              }},
        // The keyboard's interrupt comes while the vsync handler has enabled them again.
        Place{"InterruptNestedInAServedOne",
              [](Stop& t) {
                t.set_vector(INT_KEYBOARD, [&t](Regs&) {
                  t.asking_piece();
                  t.end_of_interrupt();
                });
                t.set_vector(INT_VSYNC, [&t](Regs&) {
                  runtime::sti();
                  t.m.pic().raise(IRQ_KEYBOARD);
                  runtime::peek8(0, 0);
                  for (int i = 0; i < CALLS; ++i) runtime::peek8(0, 0);
                  t.end_of_interrupt();
                });
                t.m.pic().raise(IRQ_VSYNC);
              }},
        Place{"RoutineTheMainLineCalls",
              [](Stop& t) {
                t.set_vector(INT_ROUTINE, [&t](Regs&) { t.asking_piece(); });
                Regs regs;
                runtime::int86(INT_ROUTINE, regs);
              }},
        Place{"DestructorOfTheMainLine", [](Stop& t) { Cleanup{t}; }},
        Place{"DestructorOfAServedInterrupt",
              [](Stop& t) {
                t.set_vector(INT_VSYNC, [&t](Regs&) {
                  Cleanup{t};
                  t.end_of_interrupt();
                });
                t.m.pic().raise(IRQ_VSYNC);
              }}),
    [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

TEST_F(Stop, TheEndOfAnInterruptsDisabledScopeGivesTheFlagBackBeforeTheStop) {
  bool after = false;
  RunResult result = run([&] {
    {
      runtime::InterruptsDisabled guard;
      m.request_stop();
    }
    after = true;
  });
  EXPECT_FALSE(result.ended);
  EXPECT_TRUE(after);
  EXPECT_TRUE(m.cpu().interrupt_flag());
}

TEST_F(Stop, OnceItIsDueNoNewInterruptIsServed) {
  int served = 0;
  RunResult result = run([&] {
    set_vector(INT_VSYNC, [&](Regs&) {
      ++served;
      end_of_interrupt();
    });
    struct Raising {
      Machine& m;
      ~Raising() {
        runtime::CleanupCalls cleanup;
        m.request_stop();
        m.pic().raise(IRQ_VSYNC);
        for (int i = 0; i < CALLS; ++i) runtime::peek8(0, 0);
      }
    };
    Raising{m};
  });
  EXPECT_FALSE(result.ended);
  EXPECT_EQ(served, 0);
  EXPECT_EQ(m.pic().requests(), 1 << IRQ_VSYNC);
}

// Routines that wait for what no longer comes once the stop is due: they end at their
// grace, the code they interrupted goes on, and the run stops there.
struct Hang {
  const char* name;
  std::function<void(Stop&)> start;
};

class StopWithARoutineHanging : public Stop, public testing::WithParamInterface<Hang> {};

void poll_for_ever() {
  for (;;) runtime::peek8(0, 0);
}

void wait_for_a_key() {
  Regs regs;
  regs.set_ah(0x00);
  runtime::int86(INT_KEYBOARD_BIOS, regs);
}

TEST_P(StopWithARoutineHanging, ItIsAbandonedAfterItsGrace) {
  Nanoseconds due_ns = 0;
  RunResult result = run([&] {
    set_vector(INT_ROUTINE, [&](Regs&) {
      due_ns = m.clock().now_ns();
      m.request_stop();
      GetParam().start(*this);
    });
    Regs regs;
    runtime::int86(INT_ROUTINE, regs);
  });
  EXPECT_FALSE(result.ended);
  EXPECT_LE(m.clock().now_ns() - due_ns, StopGate::GRACE_NS + NS_PER_S / 50);
}

INSTANTIATE_TEST_SUITE_P(
    Hangs, StopWithARoutineHanging,
    testing::Values(Hang{"PollingForEver", [](Stop&) { poll_for_ever(); }},
                    Hang{"WaitingForAKey", [](Stop&) { wait_for_a_key(); }}),
    [](const testing::TestParamInfo<Hang>& info) { return std::string(info.param.name); });

// The hanging routine was entered from a destructor's call: the destructor goes on
// after it and makes all of its calls.
TEST_F(Stop, AHangingInterruptOfADestructorIsAbandonedAndTheDestructorEnds) {
  RunResult result = run([&] {
    set_vector(INT_VSYNC, [&](Regs&) {
      m.request_stop();
      poll_for_ever();
    });
    struct Calling {
      Stop& t;
      ~Calling() {
        runtime::CleanupCalls cleanup;
        t.m.pic().raise(IRQ_VSYNC);
        for (int i = 0; i < CALLS; ++i) {
          runtime::peek8(0, 0);
          ++t.made;
        }
      }
    };
    Calling{*this};
  });
  EXPECT_FALSE(result.ended);
  EXPECT_EQ(made, CALLS);
}

}  // namespace
}  // namespace machine
