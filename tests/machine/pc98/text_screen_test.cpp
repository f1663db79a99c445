// The text screen and the console behind INT DCh: text VRAM cells, the cursor in the
// work area, the function-key line, scrolling, double-byte characters and escape
// sequences.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/core/bios_area.h"
#include "machine/machine.h"
#include "machine/pc98/bios.h"
#include "machine/pc98/text_screen.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine::pc98 {
namespace {

using test_support::run_on;

// Sends text to the console through INT DCh from a program body run on a Machine, then reads back
// what the text screen holds. console() makes one call per byte, so escape sequences and
// double-byte characters are spread over several calls and have to be pieced together between
// them. The expectations look at row text, raw cell codes and attributes, and at the cursor and
// flags in the work area. Rows and columns count from 0, except in the JSON state. A second run in
// the same test continues on the screen the first one left.
const std::string FUNCTION_KEY_LINE = " C1     CU     CA     S1     SU           VOID   NWL    INS    REP    ^Z";

// Writes bytes to the console one at a time, as a program does through INT DCh.
void console(std::string_view bytes) {
  for (char c : bytes) {
    Regs r;
    // CL selects the group of console functions and AH the one within it; 00h prints the character
    // in DL.
    r.set_cl(CONSOLE_FUNCTIONS);
    r.set_ah(0x00);
    r.set_dl(uint8_t(c));
    runtime::int86(INT_CONSOLE, r);
  }
}

class TextScreenTest : public testing::Test {
 protected:
  // Runs `body` as a program, then reads the screen.
  void run(const std::function<void()>& body) { run_on(m, body); }
  TextScreen& text() { return m.text(); }
  uint8_t work_area(uint32_t at) { return *m.memory().ram(at); }

  Machine m{{}};
};

TEST_F(TextScreenTest, PowerOnShowsAClearScreenWithTheFunctionKeyLine) {
  // row_text drops trailing blanks, so a cleared row reads as an empty string although its cells
  // hold 20h.
  for (int row = 0; row < FUNCTION_KEY_ROW; ++row) EXPECT_EQ(text().row_text(row), "") << row;
  EXPECT_EQ(text().row_text(FUNCTION_KEY_ROW), FUNCTION_KEY_LINE);
  EXPECT_EQ(text().code(0, 0), 0x20);
  EXPECT_EQ(text().attribute(0, 0), ATTRIBUTE_NORMAL);
  EXPECT_EQ(text().attribute(FUNCTION_KEY_ROW, 1), ATTRIBUTE_NORMAL | ATTRIBUTE_REVERSE);
  EXPECT_TRUE(text().function_keys_shown());
  EXPECT_TRUE(text().cursor_visible());
  EXPECT_EQ(work_area(DOS_FUNCTION_ROW_SHOWN), 1);
  EXPECT_EQ(work_area(DOS_TEXT_ATTRIBUTE), ATTRIBUTE_NORMAL);
  nlohmann::json state = text().state_json();
  // The JSON cursor is column first and counts from 1, so the home position is 1, 1.
  EXPECT_EQ(state["cursor"], nlohmann::json::array({1, 1}));
  EXPECT_EQ(state["rows"].size(), 25u);
}

TEST_F(TextScreenTest, PrintsAtTheCursorWithCarriageReturnAndLineFeed) {
  run([] { console("Hello\r\nWorld"); });
  EXPECT_EQ(text().row_text(0), "Hello");
  EXPECT_EQ(text().row_text(1), "World");
  EXPECT_EQ(text().code(1, 0), 'W');
  EXPECT_EQ(text().attribute(1, 0), ATTRIBUTE_NORMAL);
  EXPECT_EQ(work_area(DOS_CURSOR_COLUMN), 5);
  EXPECT_EQ(work_area(DOS_CURSOR_ROW), 1);
  EXPECT_EQ(text().state_json()["cursor"], nlohmann::json::array({6, 2}));
}

TEST_F(TextScreenTest, StartsWhereTheWorkAreaSaysWithItsAttribute) {
  // The console has to take its position and attribute from the work area, since a program may
  // change them there directly.
  run([] {
    runtime::poke8(0, DOS_CURSOR_COLUMN, 10);
    runtime::poke8(0, DOS_CURSOR_ROW, 3);
    runtime::poke8(0, DOS_TEXT_ATTRIBUTE, 0x41);
    console("X");
  });
  EXPECT_EQ(text().code(3, 10), 'X');
  EXPECT_EQ(text().attribute(3, 10), 0x41);
  EXPECT_EQ(text().cursor().column, 11);
  EXPECT_EQ(text().cursor().row, 3);
}

TEST_F(TextScreenTest, AKanjiFillsTwoCellsWithItsJisCode) {
  // The literal is split before b because a hexadecimal escape would otherwise take it in as
  // another digit.
  run([] { console("a\x8A\xBF\x8E\x9A" "b"); });  // a漢字b
  // The low byte is the JIS row byte less 20h and the high byte the second JIS byte: 3441h gives
  // 14h and 41h. The right cell adds 80h to the low byte.
  EXPECT_EQ(text().code(0, 1), 0x4114);  // 漢 = JIS 3441h: left cell
  EXPECT_EQ(text().code(0, 2), 0x4194);  // right cell
  EXPECT_EQ(text().code(0, 3), 0x7A1B);  // 字 = JIS 3B7Ah
  EXPECT_EQ(text().code(0, 4), 0x7A9B);
  EXPECT_EQ(text().code(0, 5), 'b');
  EXPECT_EQ(text().row_text(0), "a漢字b");
  EXPECT_EQ(text().cursor().column, 6);
}

TEST_F(TextScreenTest, AKanjiThatWouldBeSplitMovesToTheNextLine) {
  // After 79 dashes one cell is left in the row, too little for a two-cell character.
  run([] { console(std::string(79, '-') + "\x8A\xBF"); });
  EXPECT_EQ(text().row_text(0), std::string(79, '-'));
  EXPECT_EQ(text().code(1, 0), 0x4114);
  EXPECT_EQ(text().row_text(1), "漢");
}

TEST_F(TextScreenTest, HalfWidthKanaIsOneCell) {
  run([] { console("\xB1\xDD"); });
  EXPECT_EQ(text().code(0, 0), 0xB1);
  EXPECT_EQ(text().row_text(0), "ｱﾝ");
}

TEST_F(TextScreenTest, ALineLongerThanTheScreenWraps) {
  run([] { console(std::string(80, 'x') + "y"); });
  EXPECT_EQ(text().row_text(0), std::string(80, 'x'));
  EXPECT_EQ(text().row_text(1), "y");
}

TEST_F(TextScreenTest, ScrollsAboveTheFunctionKeyLine) {
  run([] {
    for (int i = 0; i < 30; ++i) console("line " + std::to_string(i) + "\r\n");
  });
  EXPECT_EQ(text().row_text(0), "line 7");
  EXPECT_EQ(text().row_text(22), "line 29");
  EXPECT_EQ(text().row_text(23), "");
  EXPECT_EQ(text().row_text(FUNCTION_KEY_ROW), FUNCTION_KEY_LINE);
  EXPECT_EQ(text().cursor().row, 23);
}

TEST_F(TextScreenTest, HidingTheFunctionKeyLineClearsItAndGivesItsRowToTheConsole) {
  run([] {
    console("\x1B[>1h");
    for (int i = 0; i < 30; ++i) console("\r\nline " + std::to_string(i));
  });
  EXPECT_FALSE(text().function_keys_shown());
  EXPECT_EQ(work_area(DOS_FUNCTION_ROW_SHOWN), 0);
  EXPECT_EQ(text().row_text(24), "line 29");
  EXPECT_EQ(text().row_text(0), "line 5");
  EXPECT_EQ(text().state_json()["function_keys_shown"], false);
  // Hiding a line that is already hidden must not clear the console text now in its row.
  run([] { console("\x1B[>1h"); });
  EXPECT_EQ(text().row_text(24), "line 29");
}

TEST_F(TextScreenTest, ShowingTheLineAgainMovesTheBottomRowUp) {
  run([] {
    console("\x1B[>1h");
    for (int i = 0; i < 30; ++i) console("\r\nline " + std::to_string(i));
    // The cursor stands in the bottom row, which the line takes back; text and cursor move up
    // together and the column stays 7.
    console("\x1B[>1l");
  });
  EXPECT_TRUE(text().function_keys_shown());
  EXPECT_EQ(text().row_text(23), "line 29");
  EXPECT_EQ(text().row_text(FUNCTION_KEY_ROW), FUNCTION_KEY_LINE);
  EXPECT_EQ(text().cursor().row, 23);
  EXPECT_EQ(text().cursor().column, 7);
}

TEST_F(TextScreenTest, CursorSequencesHideAndShowIt) {
  run([] { console("\x1B[>5h"); });
  EXPECT_FALSE(text().cursor_visible());
  EXPECT_EQ(text().state_json()["cursor_visible"], false);
  run([] { console("\x1B[>5l"); });
  EXPECT_TRUE(text().cursor_visible());
}

TEST_F(TextScreenTest, ClearSequenceEmptiesTheScreenAndHomesTheCursor) {
  run([] { console("one\r\ntwo\x1B[2J" "z"); });
  EXPECT_EQ(text().row_text(0), "z");
  EXPECT_EQ(text().row_text(1), "");
  EXPECT_EQ(text().row_text(FUNCTION_KEY_ROW), FUNCTION_KEY_LINE);
  // The z went to column 0 after the clear, which leaves the cursor in column 1.
  EXPECT_EQ(text().cursor().column, 1);
}

struct SequenceCase {
  std::string_view input;
  int row;
  std::string_view text;
};

class ConsoleSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(ConsoleSequence, LeavesTheExpectedRow) {
  // Each case gets its own machine, so no cursor position or half-read sequence carries over.
  Machine m({});
  run_on(m, [] { console(GetParam().input); });
  EXPECT_EQ(m.text().row_text(GetParam().row), GetParam().text);
}

// Positions in sequences count from 1, so 3;5 is row 2 after four blanks. Backspace moves without
// erasing: from column 3 two of them reach column 1, and Z replaces b. A tab goes on to column 8.
// Sequences with no visible effect, even one with far too many digits, are swallowed whole. A lead
// byte followed by a carriage return is dropped, but the return still takes effect.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleSequence,
    testing::Values(SequenceCase{"\x1B[3;5Hx", 2, "    x"}, SequenceCase{"abcdef\x1B[3D\x1B[K", 0, "abc"},
                    SequenceCase{"ab\x1B[sxyz\x1B[uQ", 0, "abQyz"}, SequenceCase{"abc\x08\x08Z", 0, "aZc"},
                    SequenceCase{"a\tb", 0, "a       b"}, SequenceCase{"a\x1B[?25lb", 0, "ab"},
                    SequenceCase{"a\x1B[123456789012345678901234zb", 0, "ab"}, SequenceCase{"a\x1B" "cb", 0, "ab"},
                    SequenceCase{"x\x8A\r\ny", 0, "x"}, SequenceCase{"x\x8A\r\ny", 1, "y"},
                    SequenceCase{"\x1B[5Bq", 5, "q"}, SequenceCase{"\x1B*w", 0, "w"}));

TEST_F(TextScreenTest, ColourSequencesSetTheAttributeOfWhatFollows) {
  // The sequences add up: 31 gives 41h, 7 adds the reverse bit 04h to make 45h, and 0 returns to
  // the normal attribute.
  run([] { console("\x1B[31ma\x1B[7mb\x1B[0mc"); });
  EXPECT_EQ(text().attribute(0, 0), 0x41);  // red, visible
  EXPECT_EQ(text().attribute(0, 1), 0x45);  // and reverse
  EXPECT_EQ(text().attribute(0, 2), ATTRIBUTE_NORMAL);
}

TEST_F(TextScreenTest, HiddenCellsReadAsSpaces) {
  run([] {
    console("ab");
    runtime::poke8(0xA200, 0, 0xE0);  // attribute of cell 0, visible bit clear
  });
  EXPECT_EQ(text().row_text(0), " b");
}

TEST_F(TextScreenTest, ConsoleStringCallPrintsUpToTheDollar) {
  run([&] {
    uint16_t ds = runtime::program_segments().data;
    // The text after the dollar would show up in row 1 if the call went on to the terminating
    // zero.
    const char message[] = "Done.\r\n$not this";
    runtime::copy_in({ds, 0x200}, message, sizeof message);
    Regs r;
    r.set_cl(CONSOLE_FUNCTIONS);
    r.set_ah(0x01);
    // The string is passed as DS:DX, so DS must name the segment it was copied into.
    r.ds = ds;
    r.dx = 0x200;
    runtime::int86(INT_CONSOLE, r);
  });
  EXPECT_EQ(text().row_text(0), "Done.");
  EXPECT_EQ(text().row_text(1), "");
  EXPECT_EQ(text().cursor().row, 1);
}

TEST_F(TextScreenTest, OtherConsoleFunctionsLeaveTheScreenAlone) {
  run([] {
    Regs r;
    // With another group in CL, the character in DL must not be printed.
    r.set_cl(0x11);
    r.set_dl('x');
    runtime::int86(INT_CONSOLE, r);
  });
  EXPECT_EQ(text().row_text(0), "");
}

}  // namespace
}  // namespace machine::pc98
