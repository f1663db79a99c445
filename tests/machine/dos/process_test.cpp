// Processes: the PSP and environment a program starts with, how it ends, what DOS
// puts back when it has ended; standard output and the time of day.
#include "dos_fixture.h"

namespace machine::dos::test {
namespace {

std::string env_value(const char* name) {
  char value[128];
  // A missing variable gives "(unset)", which keeps it apart from one that is set but empty.
  return rd::get_env(name, value, sizeof value) ? std::string(value) : "(unset)";
}

TEST(Process, StartsWithItsTailEnvironmentAndDtaInThePsp) {
  MachineConfig config;
  config.env = {{"MXP", "A:\\PDX;B:\\"}, {"path", "A:\\BIN"}, {"SONGS", "A:\\曲"}};
  Machine m(config);
  run(
      m,
      [&] {
        runtime::ProgramSegments s = runtime::program_segments();
        EXPECT_EQ(rd::command_tail(), " L3 N");
        // The tail has five characters, so the count 5 stands at 80h, the text at 81h to 85h and
        // the carriage return at 86h.
        EXPECT_EQ(runtime::peek8(s.psp, 0x80), 5);
        EXPECT_EQ(runtime::peek8(s.psp, 0x86), 0x0D);
        // The default DTA is the same area as the tail, so a program must read its tail before a
        // search writes its result there.
        EXPECT_EQ(rd::get_dta(), (FarPtr{s.psp, 0x80}));
        EXPECT_EQ(env_value("MXP"), "A:\\PDX;B:\\");
        EXPECT_EQ(env_value("COMSPEC"), "A:\\COMMAND.COM");
        EXPECT_EQ(env_value("path"), "A:\\BIN");
        // Names are kept and looked up with their case, so "path" does not answer for "PATH".
        EXPECT_EQ(env_value("PATH"), "(unset)");
        EXPECT_EQ(env_value("SONGS"), "A:\\\x8B\xC8");
        // The PSP takes 256 bytes, 10h paragraphs, and the code segment after it 64 KB, 1000h
        // paragraphs.
        EXPECT_EQ(s.code, s.psp + 0x10);
        EXPECT_EQ(s.data, s.code + 0x1000);
        EXPECT_GE(s.transfer_size, 0x1000);
      },
      " L3 N");
}

TEST(Process, ALongTailIsCutToWhatThePspHolds) {
  Machine m({});
  std::string tail(200, 'x');
  // The area at 80h has 128 bytes; the count and the carriage return take one each, which leaves
  // 126.
  run(m, [&] { EXPECT_EQ(rd::command_tail(), std::string(126, 'x')); }, tail);
}

TEST(Process, EndsByExitOrByReturnWithItsExitCode) {
  Machine m({});
  bool after_exit = false;
  RunResult by_exit = m.run_program(
      [&] {
        rd::exit(7);
        after_exit = true;
        return 0;
      },
      "");
  EXPECT_TRUE(by_exit.ended);
  EXPECT_EQ(by_exit.exit_code, 7);
  EXPECT_FALSE(after_exit);
  RunResult by_return = m.run_program([] { return 300; }, "");
  // Only the low byte of the return value is kept: 300 becomes 44.
  EXPECT_EQ(by_return.exit_code, 300 & 0xFF);
}

TEST(Process, CtrlCAndStopEndTheProgramByDefault) {
  for (uint8_t vector : {0x23, 0x06}) {
    Machine m({});
    bool after = false;
    RunResult result = m.run_program(
        [&] {
          Regs r;
          // The default handler ends the program inside this call, so the exit code is 0 and not
          // the 5 returned below.
          runtime::int86(vector, r);
          after = true;
          return 5;
        },
        "");
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(after) << int(vector);
  }
}

TEST(Process, TheBreakAndCriticalErrorVectorsComeBackWhenItEnds) {
  Machine m({});
  FarPtr ctrl_c = m.cpu().vector(0x23), critical = m.cpu().vector(0x24);
  bool interrupts_after = false;
  run(m, [&] {
    FarPtr nothing = runtime::install_handler([](Regs&) {});
    rd::set_vector(0x23, nothing);
    rd::set_vector(0x24, nothing);
    rd::set_vector(0x06, nothing);
    // The program ends with interrupts off, to show that they are on again afterwards.
    runtime::cli();
    rd::exit(0);
  });
  interrupts_after = m.cpu().interrupt_flag();
  EXPECT_EQ(m.cpu().vector(0x23), ctrl_c);
  EXPECT_EQ(m.cpu().vector(0x24), critical);
  // INT 06h is the program's to put back.
  EXPECT_NE(m.cpu().vector(0x06), m.initial_vectors()[0x06]);
  EXPECT_TRUE(interrupts_after);
}

TEST(Process, PrintStringGoesToStandardOutputNotTheTextScreen) {
  Machine m({});
  // The 4000h bytes cover both halves of text memory, the character codes and the attributes from
  // A2000h on.
  auto text_vram = [&] { return std::string(reinterpret_cast<const char*>(m.memory().ram(0xA0000)), 0x4000); };
  std::string before = text_vram();
  run(m, [&] {
    // The "$" marks the end of the string and is not written; the output keeps the Shift-JIS
    // bytes, while the state shows them as UTF-8.
    rd::print_string("Hello, \x93\xFA\x96\x7B\r\n$");
    rd::print_string("no dollar");
  });
  EXPECT_EQ(m.dos().stdout_bytes(), "Hello, \x93\xFA\x96\x7B\r\nno dollar");
  EXPECT_EQ(m.dos().state_json()["stdout"], "Hello, 日本\r\nno dollar");
  EXPECT_EQ(text_vram(), before);
}

// The start is in hundredths of a second since midnight, and later_ns is where the machine clock
// stands when the program asks for the time.
struct TimeCase {
  uint32_t start_cs;
  Nanoseconds later_ns;
  rd::TimeOfDay expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.start_cs << " + " << c.later_ns << " ns"; }

class TimeOfDay : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeOfDay, RunsOnFromTheStartTimeWithTheMachineClock) {
  MachineConfig config;
  config.start_time_cs = GetParam().start_cs;
  Machine m(config);
  rd::TimeOfDay time;
  run(m, [&] {
    // Starting the program may already have used some time, so the clock moves only by what is
    // left to later_ns, which must not have passed yet.
    m.clock().advance(GetParam().later_ns - m.clock().now_ns());
    time = rd::get_time();
  });
  const rd::TimeOfDay& want = GetParam().expected;
  EXPECT_EQ(std::vector<int>({time.hour, time.minute, time.second, time.hundredths}),
            std::vector<int>({want.hour, want.minute, want.second, want.hundredths}));
}

// The first case is 12:34:56.78 plus 1.5 s, which gives 12:34:58.28. The second starts one
// hundredth before midnight and adds two, so the count wraps to 00:00:00.01.
INSTANTIATE_TEST_SUITE_P(Cases, TimeOfDay,
                         testing::Values(TimeCase{((12 * 60 + 34) * 60 + 56) * 100 + 78, 1'500 * NS_PER_MS, {12, 34, 58, 28}},
                                         TimeCase{8'639'999, 20 * NS_PER_MS, {0, 0, 0, 1}},
                                         TimeCase{0, 3'600 * NS_PER_S, {1, 0, 0, 0}}));

TEST(Process, AStopUnwindsNestedProgramsToTheOutermost) {
  Machine m({});
  bool parent_after = false;
  // The stop comes after 1 ms of machine time, while the inner program is in its loop.
  m.clock().schedule_in(NS_PER_MS, [&] { m.request_stop(); });
  RunResult result = m.run_program(
      [&] {
        uint16_t segment = 0, largest = 0;
        rd::alloc(10, segment, largest);
        m.run_program(
            [] {
              // This loop has no exit of its own; only the stop ends it.
              for (;;) runtime::peek8(0, 0);
              return 0;
            },
            "");
        parent_after = true;
        return 0;
      },
      "");
  // A stop does not count as an ending, and the parent does not go on after its child either.
  EXPECT_FALSE(result.ended);
  EXPECT_FALSE(parent_after);
  // The stopped program still holds what it had.
  EXPECT_EQ(m.dos().state_json()["blocks"].size(), 1u);
}

TEST(Process, UnknownFunctionsFailWithInvalidFunction) {
  Machine m({});
  run(m, [&] {
    Regs r = dos_call(0x99);
    // The failure is reported in the DOS way, with carry set and the error code in AX.
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, rd::ERROR_INVALID_FUNCTION);
  });
}

}  // namespace
}  // namespace machine::dos::test
