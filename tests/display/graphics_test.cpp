// The GRCG building blocks: set-up and palette, mode and tiles with their BIOS copies,
// the fills, lines with patterns and the piano strip.
#include <gtest/gtest.h>

#include <string>

#include "display/graphics.h"
#include "machine/core/bios_area.h"
#include "machine/pc98/graphics.h"
#include "runtime/cpu.h"
#include "support/screen.h"

namespace display {
namespace {

using test_support::ScreenTest;

// A background of colour 1 in read-modify-write mode, as the screens draw on.
void grey_page() {
  graphics_setup();
  clear_graphics(COLOUR_BACKGROUND);
  // clear_graphics ends in tile-write mode, so this has to follow it. In read-modify-write mode a
  // one bit written to VRAM gives its dot the tile colour, and a zero bit leaves the dot as it
  // was.
  grcg_mode(GRCG_READ_MODIFY_WRITE);
}

class Graphics : public ScreenTest {};

TEST_F(Graphics, SetupHidesTheScreenInTheAnalogModeAndShowShowsIt) {
  bool shown_after_setup = true;
  draw([&] {
    graphics_show();
    graphics_setup();
    shown_after_setup = machine.graphics().shown();
    graphics_show();
  });
  EXPECT_FALSE(shown_after_setup);
  EXPECT_TRUE(machine.graphics().shown());
  EXPECT_TRUE(machine.graphics().analog());
}

TEST_F(Graphics, LoadPaletteSetsTheTenEntriesTheScreensUse) {
  draw([] {
    graphics_setup();
    load_palette();
  });
  using Levels = std::array<uint8_t, 3>;
  EXPECT_EQ(machine.graphics().palette(1), (Levels{6, 6, 6}));
  EXPECT_EQ(machine.graphics().palette(3), (Levels{4, 4, 4}));
  EXPECT_EQ(machine.graphics().palette(10), (Levels{3, 6, 13}));
  EXPECT_EQ(machine.graphics().palette(12), (Levels{10, 10, 2}));
  EXPECT_EQ(machine.graphics().palette(13), (Levels{4, 14, 8}));
  EXPECT_EQ(machine.graphics().palette(14), (Levels{14, 4, 0}));
  EXPECT_EQ(machine.graphics().palette(15), (Levels{15, 15, 15}));
}

TEST_F(Graphics, GrcgColorMirrorsTheTilesIntoTheBiosCopies) {
  uint8_t copies[4] = {};
  draw([&] {
    grcg_mode(GRCG_READ_MODIFY_WRITE);
    grcg_color(0b1010);
    // The copies are consecutive bytes, one for each plane from bit 0 up: 1010b has planes 1 and 3
    // set and gives 00, FF, 00, FF.
    for (int i = 0; i < 4; ++i) copies[i] = runtime::peek8(0, uint16_t(machine::BIOS_GRCG_TILE_COPY + i));
    graphics_setup();
    clear_graphics(COLOUR_BACKGROUND);
    grcg_mode(GRCG_READ_MODIFY_WRITE);
    grcg_color(0b1010);
    runtime::poke8(VRAM_SEGMENT, 0, 0xFF);
  });
  EXPECT_EQ(copies[0], 0x00);
  EXPECT_EQ(copies[1], 0xFF);
  EXPECT_EQ(copies[2], 0x00);
  EXPECT_EQ(copies[3], 0xFF);
  EXPECT_EQ(colour(0, 0), 10);
}

TEST_F(Graphics, ClearGraphicsFillsTheWholePageAndLeavesTileWriteMode) {
  uint8_t mode_copy = 0;
  draw([&] {
    graphics_setup();
    clear_graphics(7);
    mode_copy = runtime::peek8(0, machine::BIOS_GRCG_MODE_COPY);
    // In tile-write mode a zero byte still takes the tiles: whole bytes fill.
    grcg_color(COLOUR_WHITE);
    // A row is 80 bytes, so this offset is byte 10 of row 200, dots 80 to 87. The check reads two
    // more dots on either side.
    runtime::poke8(VRAM_SEGMENT, 80 * 200 + 10, 0x00);
  });
  EXPECT_EQ(machine.graphics().grcg_mode(), 0x80);
  EXPECT_EQ(mode_copy, 0x80);
  EXPECT_EQ(colour(0, 0), 7);
  EXPECT_EQ(colour(639, 399), 7);
  EXPECT_EQ(colour(320, 123), 7);
  EXPECT_EQ(dots(200, 78, 90, COLOUR_WHITE), "..########..");
}

TEST_F(Graphics, FillPanelFillsExactlyThePanelAndLeavesReadModifyWrite) {
  uint8_t mode_copy = 0;
  draw([&] {
    grey_page();
    fill_panel(COLOUR_BLACK);
    mode_copy = runtime::peek8(0, machine::BIOS_GRCG_MODE_COPY);
  });
  EXPECT_EQ(machine.graphics().grcg_mode(), 0xC0);
  EXPECT_EQ(mode_copy, 0xC0);
  // The window has two spare dots on either side of the panel, which is 248 dots wide, from 384 to
  // 631. Rows 69 and 367 are its first and last.
  for (int y : {69, 200, 367}) EXPECT_EQ(dots(y, 382, 634, COLOUR_BLACK), ".." + std::string(248, '#') + "..") << y;
  for (int y : {68, 368}) EXPECT_EQ(dots(y, 382, 634, COLOUR_BLACK), std::string(252, '.')) << y;
}

TEST_F(Graphics, FillPanelKeepsInterruptsOffUntilItIsDone) {
  bool panel_done = false;
  uint8_t mode_seen = 0;
  int calls = 0;
  draw([&] {
    grey_page();
    runtime::FarPtr handler = runtime::install_handler([&](runtime::Regs&) {
      ++calls;
      // The lower right dot stands for the whole panel: had the interrupt got in before the fill
      // reached it, it would still be grey.
      panel_done = machine.graphics().colour(631, 367) == COLOUR_BLACK;
      mode_seen = machine.graphics().grcg_mode();
      runtime::out8(machine::PORT_PIC_MASTER_COMMAND, machine::PIC_EOI);
    });
    machine.cpu().set_vector(0x0A, handler);
    // The request stays pending in the PIC while interrupts are off. Exactly one call of the
    // handler shows that it was delayed and not lost.
    machine.clock().schedule_in(50 * machine::PLATFORM_CALL_NS, [&] { machine.pic().raise(machine::IRQ_VSYNC); });
    fill_panel(COLOUR_BLACK);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(panel_done);
  EXPECT_EQ(mode_seen, 0xC0);
}

struct HlineCase {
  // x_end is one past the last dot: 3 to 29 sets dots 3 to 28, 26 in all, and 10 to 10 sets none.
  int x_start, x_end;
  uint8_t pattern;
  int first_dot;     // where `dots` begins; every other dot of 0-47 stays unset
  const char* dots;
};

// GoogleTest finds this overload through the type's namespace. The cast is needed because a
// uint8_t goes to a stream as a character.
void PrintTo(const HlineCase& c, std::ostream* os) {
  *os << c.x_start << " to " << c.x_end << " pattern " << int(c.pattern);
}

class Hline : public ScreenTest, public testing::WithParamInterface<HlineCase> {};

TEST_P(Hline, SetsThePatternDotsBetweenTheEnds) {
  const HlineCase c = GetParam();
  draw([&] {
    grey_page();
    draw_hline(c.x_start, 100, c.x_end, line_colour(COLOUR_WHITE, c.pattern));
  });
  std::string expected(48, '.');
  expected.replace(size_t(c.first_dot), std::string(c.dots).size(), c.dots);
  EXPECT_EQ(dots(100, 0, 48, COLOUR_WHITE), expected);
  EXPECT_EQ(dots(99, 0, 48, COLOUR_WHITE), std::string(48, '.'));
  EXPECT_EQ(dots(101, 0, 48, COLOUR_WHITE), std::string(48, '.'));
}

// Worked for 3 to 29 with 55h: 01010101 moved right by 3 is 00001010, dots 4 and 6. The last byte
// holds 29 - 24 = 5 dots, so the pattern moves left by 3 to 10101000, dots 24, 26 and 28. The
// whole bytes between take it unmoved.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hline,
    testing::Values(
        // x_end a multiple of 8: the byte at x_end is not touched.
        HlineCase{2, 8, 0xFF, 2, "######"}, HlineCase{8, 32, 0xFF, 8, "########################"},
        HlineCase{3, 29, 0xFF, 3, "##########################"},
        // The first byte takes the pattern shifted right, the last one shifted left.
        HlineCase{3, 29, 0x55, 0, "....#.#." ".#.#.#.#" ".#.#.#.#" "#.#.#..."},
        HlineCase{0, 24, 0xAA, 0, "#.#.#.#." "#.#.#.#." "#.#.#.#."},
        // Both ends in one byte: only that byte's dots between them.
        HlineCase{17, 22, 0xFF, 17, "#####"}, HlineCase{10, 10, 0xFF, 0, ""}));

TEST_F(Graphics, HlineEndsWhereTheMeterBlocksNeedIt) {
  draw([] {
    grey_page();
    draw_hline(367, 10, 373, line_colour(COLOUR_WHITE));
  });
  EXPECT_EQ(dots(10, 364, 376, COLOUR_WHITE), "...######...");
}

struct VlineCase {
  // Unlike x_end above, y_end is itself drawn: 12 to 20 is nine rows, 15 to 15 is one and 16 to 15
  // none.
  int y_start, y_end;
  // Bit 0 belongs to y_start, not to a fixed screen row: 01h from row 10 sets rows 10, 18 and 26.
  uint8_t pattern;
  const char* rows;  // rows 10-29 of the column
};

void PrintTo(const VlineCase& c, std::ostream* os) {
  *os << c.y_start << " to " << c.y_end << " pattern " << int(c.pattern);
}

class Vline : public ScreenTest, public testing::WithParamInterface<VlineCase> {};

TEST_P(Vline, SetsTheRowsWhosePatternBitIsOne) {
  const VlineCase c = GetParam();
  draw([&] {
    grey_page();
    draw_vline(77, c.y_start, c.y_end, line_colour(COLOUR_WHITE, c.pattern));
  });
  std::string rows;
  for (int y = 10; y < 30; ++y) rows += colour(77, y) == COLOUR_WHITE ? '#' : '.';
  EXPECT_EQ(rows, c.rows);
  for (int y = 10; y < 30; ++y) {
    EXPECT_EQ(colour(76, y), COLOUR_BACKGROUND);
    EXPECT_EQ(colour(78, y), COLOUR_BACKGROUND);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Vline,
                         testing::Values(VlineCase{12, 20, 0xFF, "..#########........."},
                                         VlineCase{10, 29, 0x55, "#.#.#.#.#.#.#.#.#.#."},
                                         VlineCase{10, 29, 0xAA, ".#.#.#.#.#.#.#.#.#.#"},
                                         // The pattern starts again after eight rows.
                                         VlineCase{10, 29, 0x01, "#.......#.......#..."},
                                         VlineCase{15, 15, 0xFF, ".....#.............."},
                                         VlineCase{16, 15, 0xFF, "...................."}));

class KeyboardStrip : public ScreenTest {
 protected:
  static constexpr int TOP = 100;
  static constexpr int LEFT = 8;

  void SetUp() override {
    draw([] {
      grey_page();
      // Neither the page nor the finished strip has red in it, so a part drawn before
      // draw_keyboard loads its own tiles would stand out.
      grcg_color(COLOUR_RED);
      draw_keyboard(TOP);
    });
  }
};

TEST_F(KeyboardStrip, LowerRowsHoldSixtyWhiteKeysOfFiveDots) {
  std::string keys;
  // A key is six dots wide, five white and a gap, so 60 keys make 360 dots, from 8 to 367.
  for (int k = 0; k < 60; ++k) keys += "#####.";
  for (int r = 10; r < 15; ++r) EXPECT_EQ(dots(TOP + r, LEFT, LEFT + 360, COLOUR_WHITE), keys) << r;
  EXPECT_EQ(colour(LEFT - 1, TOP + 12), COLOUR_BACKGROUND);
  EXPECT_EQ(colour(LEFT + 360, TOP + 12), COLOUR_BACKGROUND);
}

TEST_F(KeyboardStrip, UpperRowsCutOutTheBlackKeysOfEightOctavesFromAB) {
  // White keys from B: B, then C to B eight times, then C, D, E. A black key (three
  // dots on the gap) follows C, D, F, G and A, and one comes before the first B.
  std::string names = "B";
  for (int octave = 0; octave < 8; ++octave) names += "CDEFGAB";
  names += "CDE";
  std::string expected(360, '#');
  auto black_key_on_gap = [&](int gap) {
    // Dots outside the strip are dropped: the black key before the first B is centred on gap -1
    // and covers -2 to 0, so just dot 0 is cut.
    for (int x = gap - 1; x <= gap + 1; ++x)
      if (x >= 0 && x < 360) expected[x] = '.';
  };
  black_key_on_gap(-1);
  for (int k = 0; k < 60; ++k) {
    expected[6 * k + 5] = '.';
    // After the C at k = 1 the gap is dot 11, so 10 to 12 are cut and the D starts at 13. E and B
    // keep a gap of one dot.
    if (std::string("CDFGA").find(names[k]) != std::string::npos) black_key_on_gap(6 * k + 5);
  }
  for (int r = 0; r < 10; ++r) EXPECT_EQ(dots(TOP + r, LEFT, LEFT + 360, COLOUR_WHITE), expected) << r;
  for (int r = 0; r < 15; ++r)
    for (int x = LEFT; x < LEFT + 360; ++x) ASSERT_TRUE(colour(x, TOP + r) == 0 || colour(x, TOP + r) == 15);
}

TEST_F(KeyboardStrip, LastRowTakesOnlyTheBlackGaps) {
  std::string gaps, keys;
  for (int k = 0; k < 60; ++k) {
    gaps += ".....#";
    keys += "#####.";
  }
  EXPECT_EQ(dots(TOP + 15, LEFT, LEFT + 360, COLOUR_BLACK), gaps);
  EXPECT_EQ(dots(TOP + 15, LEFT, LEFT + 360, COLOUR_BACKGROUND), keys);
  EXPECT_EQ(dots(TOP + 16, LEFT, LEFT + 360, COLOUR_BACKGROUND), std::string(360, '#'));
}

TEST_F(KeyboardStrip, LeavesColourZeroInTheTiles) {
  // Starts at 1, so that the zeros expected below have to come from the BIOS area.
  uint8_t copies[4] = {1, 1, 1, 1};
  draw([&] {
    for (int i = 0; i < 4; ++i) copies[i] = runtime::peek8(0, uint16_t(machine::BIOS_GRCG_TILE_COPY + i));
    // Byte 60 of row 300 is on the grey page below the strip. With the tiles at 0 its dots 480 to
    // 487 turn black, which tests the tiles as well as their copies.
    runtime::poke8(VRAM_SEGMENT, 80 * 300 + 60, 0xFF);
  });
  EXPECT_EQ(dots(300, 480, 488, COLOUR_BLACK), "########");
  for (uint8_t copy : copies) EXPECT_EQ(copy, 0x00);
}

}  // namespace
}  // namespace display
