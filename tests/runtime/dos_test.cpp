// The run time's DOS wrappers on the machine: the critical-error hook, the environment
// and the command tail.
#include <gtest/gtest.h>

#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace runtime::dos {
namespace {

machine::MachineConfig with_empty_drive() {
  machine::MachineConfig config;
  config.drives = {{'A', ""}};
  return config;
}

struct AnswerCase {
  const char* name;
  CriticalAnswer answer;
  uint16_t error;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class CriticalErrorHandler : public testing::TestWithParam<AnswerCase> {};

TEST_P(CriticalErrorHandler, DecidesHowTheCallFails) {
  machine::Machine m(with_empty_drive());
  // seen_ax starts at 0xFFFF so that a handler that is not called fails the check below: 0xFFFF &
  // 0x80FF is 0x80FF, not 0.
  uint16_t error = 0, seen_ax = 0xFFFF;
  bool interrupts_after = false;
  m.run_program(
      [&] {
        set_critical_error_handler([&](uint16_t ax, uint16_t) {
          seen_ax = ax;
          return GetParam().answer;
        });
        error = chdir("A:\\SUB");
        interrupts_after = interrupts_enabled();
        return 0;
      },
      "");
  EXPECT_EQ(error, GetParam().error);
  // For a disk error INT 24h has bit 15 of AX clear and the drive number in AL, 0 for A:. The mask
  // leaves out the rest of AH, which describes the failed operation.
  EXPECT_EQ(seen_ax & 0x80FF, 0x0000) << "a disk error on A:";
  EXPECT_TRUE(interrupts_after);
}

// The handler's 2 comes out of chdir unchanged, while its 0 becomes ERROR_FAIL_ON_INT24, the same
// result as CRITICAL_FAIL.
INSTANTIATE_TEST_SUITE_P(Cases, CriticalErrorHandler,
                         testing::Values(AnswerCase{"fail", critical_answer(CRITICAL_FAIL), ERROR_FAIL_ON_INT24},
                                         AnswerCase{"return 2", critical_return(2), 2},
                                         AnswerCase{"return 0", critical_return(0), ERROR_FAIL_ON_INT24}));

TEST(CriticalErrorHandler, ACallMadeDirectlyGetsFail) {
  machine::Machine m(with_empty_drive());
  Regs r;
  m.run_program(
      [&] {
        set_critical_error_handler([](uint16_t, uint16_t) { return critical_return(0); });
        r.set_ah(0x3B);
        r.ds = program_segments().data;
        r.dx = program_segments().transfer;
        // Function 3Bh reads its path at DS:DX up to a zero byte, so this single byte makes the
        // path empty.
        poke8(r.ds, r.dx, 0);
        int86(0x21, r);
        return 0;
      },
      "");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, ERROR_FAIL_ON_INT24);
}

TEST(CriticalErrorHandler, IsGoneWhenTheProgramEnds) {
  machine::Machine m(with_empty_drive());
  // The program ends without taking its handler out, so an equal vector afterwards means that
  // ending the program put the old one back.
  FarPtr before = m.cpu().vector(0x24);
  m.run_program(
      [&] {
        set_critical_error_handler([](uint16_t, uint16_t) { return critical_return(0); });
        return 0;
      },
      "");
  EXPECT_EQ(m.cpu().vector(0x24), before);
}

TEST(Environment, ValuesAreCutToTheBufferAndNamesMatchExactly) {
  machine::MachineConfig config;
  config.env = {{"MXP", "A:\\PDX"}, {"MX", "short"}};
  machine::Machine m(config);
  m.run_program(
      [&] {
        // Room for four characters and the terminator: the six of A:\PDX are cut to A:\P, and
        // get_env still returns true.
        char value[5];
        EXPECT_TRUE(get_env("MXP", value, sizeof value));
        EXPECT_STREQ(value, "A:\\P");
        EXPECT_TRUE(get_env("MX", value, sizeof value));
        EXPECT_STREQ(value, "shor");
        // M begins both names and mxp differs from MXP in case alone, so neither a prefix match
        // nor a case-blind one passes.
        EXPECT_FALSE(get_env("M", value, sizeof value));
        EXPECT_FALSE(get_env("mxp", value, sizeof value));
        return 0;
      },
      "");
}

TEST(Exec, ALongTailIsCutToWhatAPspHolds) {
  machine::Machine m({});
  std::string seen;
  m.dos().add_builtin("ECHO", [&] {
    seen = command_tail();
    return 0;
  });
  std::string line = "/C ECHO " + std::string(200, 'x');
  m.run_program([&] { return exec("COMMAND.COM", line.c_str()); }, "");
  // "/C ECHO " takes 8 of the 126 characters that are kept, which leaves 118 of the 200 x. The
  // tail ECHO sees starts with the space after its name.
  EXPECT_EQ(seen, " " + std::string(126 - 8, 'x'));
}

}  // namespace
}  // namespace runtime::dos
