// EXEC and the command interpreter: built-in programs run as child processes with
// their own PSP and segments; anything else is refused or reported.
#include "dos_fixture.h"
#include "machine/pc98/text_screen.h"

namespace machine::dos::test {
namespace {

// Filled in by the built-in while it runs as the child, and compared by the tests once the parent
// has ended.
struct ChildSaw {
  int runs = 0;
  std::string tail;
  std::string comspec;
  runtime::ProgramSegments segments;
  uint16_t parent_psp = 0;
};

class Exec : public testing::Test {
 protected:
  // The built-in captures the fixture, so what it saw outlives the child process. It is registered
  // in lower case, while most command lines name it in capitals.
  Exec() : m(MachineConfig{}) {
    m.dos().add_builtin("kmxp", [this] {
      ++child.runs;
      child.tail = rd::command_tail();
      char value[64] = "";
      rd::get_env("COMSPEC", value, sizeof value);
      child.comspec = value;
      child.segments = runtime::program_segments();
      // The word at offset 16h of a PSP is the segment of the parent's PSP.
      child.parent_psp = runtime::peek16(child.segments.psp, 0x16);
      // Becomes the child's exit code, which the parent asks for with AH=4Dh.
      return 3;
    });
  }

  Machine m;
  ChildSaw child;
};

// AL holds the code and AH the way the child ended; this drops AH.
uint8_t child_exit_code() { return dos_call(0x4D).al(); }

TEST_F(Exec, RunsABuiltinAsAChildProcessWithTheRestOfTheLineAsItsTail) {
  runtime::ProgramSegments parent_before, parent_after;
  // Starts as a failure, so that an exec that was not reached cannot pass for a success.
  uint16_t error = 1;
  uint8_t code = 0;
  run(m, [&] {
    parent_before = runtime::program_segments();
    error = rd::exec("A:\\COMMAND.COM", "/c KMXP -N SONG.KDD");
    parent_after = runtime::program_segments();
    code = child_exit_code();
  });
  EXPECT_EQ(error, 0);
  EXPECT_EQ(child.runs, 1);
  EXPECT_EQ(child.tail, " -N SONG.KDD");
  EXPECT_EQ(child.comspec, "A:\\COMMAND.COM");
  EXPECT_EQ(code, 3);
  EXPECT_NE(child.segments.psp, parent_before.psp);
  EXPECT_EQ(child.parent_psp, parent_before.psp);
  // The child is loaded above the parent's data segment, so it does not overlay the parent's PSP
  // or the start of its data.
  EXPECT_GT(child.segments.psp, parent_before.data);
  EXPECT_EQ(parent_after.psp, parent_before.psp);
  EXPECT_EQ(parent_after.data, parent_before.data);
  EXPECT_EQ(m.dos().state_json()["exec"], nlohmann::json::array({"KMXP -N SONG.KDD"}));
}

struct LineCase {
  const char* tail;
  const char* child_tail;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.tail << '"'; }

class CommandLines : public Exec, public testing::WithParamInterface<LineCase> {};

TEST_P(CommandLines, NameTheBuiltinInAnyCaseWithOrWithoutPathAndExtension) {
  run(m, [&] { EXPECT_EQ(rd::exec("c:\\dos\\command.com", GetParam().tail), 0); });
  EXPECT_EQ(child.runs, 1);
  EXPECT_EQ(child.tail, GetParam().child_tail);
}

// The name ends at a blank, a tab or a switch character, and the tail keeps that character:
// "/CKMXP.EXE/N" gives "/N". Blanks before the name are skipped and those after the last word
// dropped, so "/c  KMXP  X  " gives "  X".
INSTANTIATE_TEST_SUITE_P(Cases, CommandLines,
                         testing::Values(LineCase{"/C KMXP -N X.KDD", " -N X.KDD"}, LineCase{" /c kmxp.com", ""},
                                         LineCase{"/CKMXP.EXE/N", "/N"}, LineCase{"/c A:\\BIN\\Kmxp\tX", "\tX"},
                                         LineCase{"/c  KMXP  X  ", "  X"}));

TEST_F(Exec, TheSwitchCharacterIsTheOneDosHas) {
  run(m, [&] {
    EXPECT_EQ(rd::switch_char(), '/');
    Regs set;
    // AH=37h with AL=1 sets the switch character from DL; the interpreter must then take "-c" for
    // "/c".
    set.set_al(1);
    set.set_dl('-');
    dos_call(0x37, set);
    EXPECT_EQ(rd::switch_char(), '-');
    EXPECT_EQ(rd::exec("COMMAND.COM", "-c KMXP A"), 0);
  });
  EXPECT_EQ(child.tail, " A");
}

// A run of hours hands hundreds of KDD files over: the dump keeps the last 64 command
// lines and counts them all.
TEST_F(Exec, TheDumpKeepsTheLastCommandLinesAndCountsThemAll) {
  run(m, [&] {
    for (int i = 0; i < 70; ++i) rd::exec("A:\\COMMAND.COM", ("/C KMXP " + std::to_string(i)).c_str());
  });
  nlohmann::json dump = m.dos().state_json();
  ASSERT_EQ(dump["exec"].size(), 64u);
  // Of the lines numbered 0 to 69 the first six have been dropped, so the oldest one kept is 6.
  EXPECT_EQ(dump["exec"].front(), "KMXP 6");
  EXPECT_EQ(dump["exec"].back(), "KMXP 69");
  EXPECT_EQ(dump["exec_count"], 70);
}

TEST_F(Exec, AnUnknownNameRunsNothing) {
  uint8_t code = 0;
  run(m, [&] {
    EXPECT_EQ(rd::exec("A:\\COMMAND.COM", "/C FORMAT C:"), 0);
    code = child_exit_code();
    // Without /C the interpreter has nothing to do.
    EXPECT_EQ(rd::exec("A:\\COMMAND.COM", "KMXP"), 0);
  });
  EXPECT_EQ(child.runs, 0);
  EXPECT_EQ(code, 1);
  // The unknown command is recorded although nothing ran, but the line without /C is not; that one
  // also prints nothing, so row 1 stays empty.
  EXPECT_EQ(m.dos().state_json()["exec"], nlohmann::json::array({"FORMAT C:"}));
  EXPECT_EQ(m.text().row_text(0), "Bad command or file name");
  EXPECT_EQ(m.text().row_text(1), "");
}

TEST_F(Exec, OnlyTheCommandInterpreterCanBeRun) {
  run(m, [&] {
    EXPECT_EQ(rd::exec("A:\\KMXP.COM", "-N X.KDD"), rd::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(rd::exec("A:\\COMMAND.EXE", "/C KMXP"), rd::ERROR_FILE_NOT_FOUND);
    Regs overlay;
    // AL=3 asks DOS to load an overlay rather than run a program, and is refused as an invalid
    // function.
    overlay.set_al(3);
    EXPECT_EQ(dos_call(0x4B, overlay).ax, rd::ERROR_INVALID_FUNCTION);
  });
  EXPECT_EQ(child.runs, 0);
}

TEST_F(Exec, TheChildEndsByExitAndGivesBackItsMemory) {
  m.dos().add_builtin("hog", [] {
    uint16_t segment = 0, largest = 0;
    // The block is left allocated on purpose: DOS has to free it when the child ends.
    rd::alloc(1000, segment, largest);
    // Ends the child here, so its code is 9 and not the 0 below.
    rd::exit(9);
    return 0;
  });
  uint16_t before = 0, after = 0;
  uint8_t code = 0;
  run(m, [&] {
    uint16_t segment = 0;
    // No block of FFFFh paragraphs can be had, so the call fails and reports the largest free one;
    // the same size before and after the child shows that nothing leaked.
    rd::alloc(0xFFFF, segment, before);
    EXPECT_EQ(rd::exec("COMMAND.COM", "/C HOG"), 0);
    code = child_exit_code();
    rd::alloc(0xFFFF, segment, after);
  });
  EXPECT_EQ(code, 9);
  EXPECT_EQ(after, before);
}

TEST_F(Exec, TheExitCodeTellsHowTheChildEnded) {
  m.dos().add_builtin("BREAK", [] {
    Regs r;
    // INT 23h ends the child as Ctrl-C does, so the 4 below is not its code.
    runtime::int86(0x23, r);
    return 4;
  });
  uint16_t after_break = 0, after_normal = 0;
  run(m, [&] {
    rd::exec("COMMAND.COM", "/C BREAK");
    after_break = dos_call(0x4D).ax;
    rd::exec("COMMAND.COM", "/C KMXP");
    after_normal = dos_call(0x4D).ax;
  });
  EXPECT_EQ(after_break, 0x0100) << "Ctrl-C, code 0";
  // AH is back to 0 for a normal end: the Ctrl-C of the child before does not linger.
  EXPECT_EQ(after_normal, 0x0003);
}

TEST_F(Exec, AStopInsideTheChildUnwindsToTheOutermostProgram) {
  m.dos().add_builtin("LOOP", [] {
    // The memory read gives the machine a chance to act on the stop; an empty loop would make no
    // call into it.
    for (;;) runtime::peek8(0, 0);
    return 0;
  });
  m.clock().schedule_in(NS_PER_MS, [&] { m.request_stop(); });
  bool parent_after = false;
  // Called directly because the fixture's run() expects the program to come to its end, and this
  // one is stopped.
  RunResult result = m.run_program(
      [&] {
        rd::exec("COMMAND.COM", "/C LOOP");
        parent_after = true;
        return 0;
      },
      "");
  EXPECT_FALSE(result.ended);
  // The stop unwinds through the exec call without returning from it, so the parent's next
  // statement does not run.
  EXPECT_FALSE(parent_after);
  EXPECT_EQ(m.dos().state_json()["exec"], nlohmann::json::array({"LOOP"}));
}

TEST_F(Exec, FailsWhenThereIsNoRoomForTheChild) {
  MachineConfig config;
  config.mem_kib = 64;
  Machine small(config);
  int runs = 0;
  small.dos().add_builtin("KMXP", [&] { return ++runs; });
  run(small, [&] { EXPECT_EQ(rd::exec("COMMAND.COM", "/C KMXP"), rd::ERROR_INSUFFICIENT_MEMORY); });
  EXPECT_EQ(runs, 0);
}

TEST_F(Exec, TheChildGetsTheEnvironmentThatTheParameterBlockNames) {
  run(m, [&] {
    // 18 characters, the zero that ends the string, the zero that ends the environment, and the
    // literal's own terminator make 21 bytes.
    runtime::copy_in(data_at(0x5000), "COMSPEC=B:\\CMD.COM\0\0", 21);
    // Name, tail and parameter block in the program's own memory.
    runtime::copy_in(data_at(0x5100), "COMMAND.COM\0", 12);
    // The tail is a length byte, its text and a carriage return: 7 counts "/C KMXP" without the
    // return, 9 bytes in all.
    runtime::copy_in(data_at(0x5200), "\x07/C KMXP\r", 9);
    FarPtr block = data_at(0x5300);
    // The block names the environment by segment alone, so it must start on a paragraph: offset
    // 5000h is 500h paragraphs past the data segment. The next two words are the tail's offset and
    // segment.
    runtime::poke16(block, uint16_t(data_at(0x5000).seg + 0x500));
    runtime::poke16(block + 2, 0x5200);
    runtime::poke16(block + 4, data_at(0).seg);
    Regs r;
    r.set_al(0);
    r.ds = data_at(0).seg;
    r.dx = 0x5100;
    r.es = block.seg;
    r.bx = block.off;
    EXPECT_FALSE(dos_call(0x4B, r).carry());
  });
  // B: instead of the usual A: shows that the child got the block's environment and not a copy of
  // its parent's.
  EXPECT_EQ(child.comspec, "B:\\CMD.COM");
}

}  // namespace
}  // namespace machine::dos::test
