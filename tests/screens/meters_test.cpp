// The meter hook driven with hand-made part records: level bars, key marks, side
// lamps, the reset, and what the hook leaves of the GRCG and the chain.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "display/graphics.h"
#include "machine/core/bios_area.h"
#include "machine/pc98/graphics.h"
#include "screens/key_marks.h"
#include "screens/meter_fixture.h"

namespace screens {
namespace {

using display::COLOUR_BLACK;
using display::COLOUR_RED;
using display::COLOUR_WHITE;

// lit_dots is both the number of red dots expected and the level the meter must store.
struct BarCase {
  const char* name;
  int part;
  uint8_t volume;
  int lit_dots;
};

class LevelBar : public MeterTest, public testing::WithParamInterface<BarCase> {};

TEST_P(LevelBar, ARestartLightsTheVolumesLevelFromTheLeft) {
  const BarCase& c = GetParam();
  // The other parts are silenced, and this one has its lamp dark and sounds no note, so the bar is
  // all that the tick has to light.
  all_quiet();
  records[size_t(c.part)] = Record{RESTART, LAMP_OFF, 0xC0, c.volume, PLAYING, 0};
  tick();
  const bool fm = c.part < 8;
  // Negative for A to H; the conditionals below evaluate the PCM positions only when the part is 8
  // or higher.
  const int j = c.part - 8;
  const int x = fm ? 144 : pcm_bar_x(j), width = fm ? 128 : 64;
  const int y = fm ? fm_bar_row(c.part) : pcm_bar_row(j), rows = fm ? 4 : 2;
  const std::string bar = std::string(size_t(c.lit_dots), '#') + std::string(size_t(width - c.lit_dots), '.');
  for (int r = 0; r < rows; ++r) {
    EXPECT_EQ(dots(y + r, x, x + width, COLOUR_RED), bar) << "row " << r;
    // Black is checked apart from red, because a dot that is merely not red could also be a
    // damaged background.
    EXPECT_EQ(dots(y + r, x, x + width, COLOUR_BLACK),
              std::string(size_t(c.lit_dots), '.') + std::string(size_t(width - c.lit_dots), '#'))
        << "the rest is dark, row " << r;
  }
  // The well around the bar keeps its edges.
  EXPECT_EQ(colour(x - 1, y), display::COLOUR_SHADOW);
  // Left and top edges are in shadow and right and bottom ones in light. Each probe lies one dot
  // outside the bar, so a bar drawn too wide or too high would overwrite it.
  EXPECT_EQ(colour(x + width, y), display::COLOUR_LIGHT);
  EXPECT_EQ(colour(x, y - 1), display::COLOUR_SHADOW);
  EXPECT_EQ(colour(x, y + rows), display::COLOUR_LIGHT);
  EXPECT_EQ(part_meters[c.part].level, c.lit_dots);
}

// The level is 127 minus the volume, so volume 117 lights 10 dots. PCM bars have half the width
// and halve it, rounding down: volumes 0 and 1 both give 63, volume 2 gives 125 / 2 = 62, and 87
// gives 40 / 2 = 20. Volumes above 127 count as silent instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Volumes, LevelBar,
    testing::Values(BarCase{"A_loudest", 0, 0, 127}, BarCase{"A_quietest", 0, 127, 0},
                    BarCase{"A_level_10", 0, 117, 10}, BarCase{"H_loudest", 7, 0, 127},
                    BarCase{"P_loudest", 8, 0, 63}, BarCase{"P_volume_1", 8, 1, 63}, BarCase{"P_volume_2", 8, 2, 62},
                    BarCase{"S_level_20", 11, 87, 20}, BarCase{"W_loudest", 15, 0, 63},
                    BarCase{"A_volume_above_127", 0, 200, 0}, BarCase{"T_volume_FF", 12, 0xFF, 0}),
    [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST_F(MeterTest, Level10IsOneFullByteAndTwoDots) {
  all_quiet();
  records[0] = Record{RESTART, LAMP_OFF, 0xC0, 117, PLAYING, 0};
  tick();
  // The highest bit is the leftmost dot: eight dots fill the first byte, two more make 0xC0, and
  // the remaining bytes are zero.
  const uint8_t expected[16] = {0xFF, 0xC0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(part_meters[0].bar[i], expected[i]) << i;
}

TEST_F(MeterTest, AHeldFallTakesA127DotBarAwayIn127TicksAndKeepsTheLevel) {
  all_quiet();
  records[0] = Record{RESTART, LAMP_OFF, 0xC0, 0, FALLING, 0};
  tick();
  EXPECT_EQ(lit(72, 144, 272), 127);
  // The restart must be taken back, or each tick would light the whole bar again instead of
  // letting it fall by a dot.
  records[0].flags = 0;
  tick();
  EXPECT_EQ(lit(72, 144, 272), 126);
  EXPECT_EQ(dots(75, 144, 272, COLOUR_RED), std::string(126, '#') + std::string(2, '.'));
  // One dot has already gone, so 125 more ticks leave 127 - 126 = 1, and the next tick empties the
  // bar. The stored level stays 127, because only the drawn bar shrinks.
  tick(125);
  EXPECT_EQ(lit(72, 144, 272), 1);
  tick();
  EXPECT_EQ(lit(72, 144, 272), 0);
  EXPECT_EQ(part_meters[0].level, 127);
  // Further ticks on an empty bar must neither run below zero nor switch it off; only an idle play
  // byte does that.
  tick(5);
  EXPECT_EQ(part_meters[0].level, 127);
  // Idle: the bar is off.
  records[0].play = 0;
  tick();
  EXPECT_EQ(part_meters[0].level, BAR_OFF);
}

TEST_F(MeterTest, ABarComesOnWhenThePartStartsPlayingAndGoesOffWhenItIsIdle) {
  all_quiet();
  // Volume 27 gives a bar of 100 dots, so there is something to clear when the part goes idle.
  records[1] = Record{RESTART, LAMP_OFF, 0xC0, 27, PLAYING, 0};
  tick();
  records[1] = Record{0, LAMP_OFF, 0xC0, 27, 0, 0};
  tick();
  EXPECT_EQ(lit(fm_bar_row(1), 144, 272), 0);
  EXPECT_EQ(dots(fm_bar_row(1), 144, 272, COLOUR_BLACK), std::string(128, '#'));
  // Off to shown without a restart flag: the part plays again.
  records[1].volume = 57;
  // Changing from idle to playing is enough to draw the bar at the current volume, here 127 - 57 =
  // 70.
  records[1].play = PLAYING;
  tick();
  EXPECT_EQ(lit(fm_bar_row(1), 144, 272), 70);
  // Shown, a restart at a new volume: the bar is drawn afresh at its length.
  records[1].flags = RESTART;
  records[1].volume = 100;
  tick();
  // The new level, 127 - 100 = 27, is shorter than the 70 dots shown, so the restart also has to
  // clear the dots from 27 on. The bar's last row is checked.
  EXPECT_EQ(dots(fm_bar_row(1) + 3, 144, 272, COLOUR_RED), std::string(27, '#') + std::string(101, '.'));
}

// Dots of part k's keyboard strip that differ from the strip as drawn, as "x,row
// colour" with row 0-15 of the strip.
class KeyMarks : public MeterTest {
 protected:
  void SetUp() override {
    MeterTest::SetUp();
    all_quiet();
    // Taken after the screen is drawn and before the first tick, so these copies have no marks and
    // serve as the clean strips.
    for (int k = 0; k < 8; ++k) strips_[k] = picture(8, fm_strip_row(k), 368, fm_strip_row(k) + 16);
  }
  std::vector<std::string> changes(int k) {
    std::vector<std::string> out;
    const std::string now = picture(8, fm_strip_row(k), 368, fm_strip_row(k) + 16);
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] == strips_[k][i]) continue;
      // A picture has one letter per dot and a line end after each row, so a row of 360 dots takes
      // 361 characters. Index 4 * 361 + 52 is row 4, x 60. Letters count colours from 'a', which
      // makes 'o' 14.
      const int row = int(i / 361), x = 8 + int(i % 361);
      out.push_back(std::to_string(x) + "," + std::to_string(row) + " " + std::to_string(now[i] - 'a'));
    }
    return out;
  }
  // Lists the nine dots of a three by three mark row by row, in the order in which changes finds
  // them, since the vectors are compared element by element.
  static std::vector<std::string> mark(int x, int first_row) {
    std::vector<std::string> out;
    for (int r = first_row; r < first_row + 3; ++r)
      for (int dx = 0; dx < 3; ++dx) out.push_back(std::to_string(x + dx) + "," + std::to_string(r) + " 14");
    return out;
  }
  // The lamp is off and the part is not playing, so the mark is the only thing the tick can
  // change.
  void play_note(int k, uint8_t note) {
    records[size_t(k)] = Record{0, SOUNDING | LAMP_OFF, 0xC0, 0, 0, note};
    tick();
  }
  std::string strips_[8];
};

struct NoteCase {
  const char* name;
  uint8_t note;
  int x;          // first dot of the mark; 0: none
  int first_row;  // 4 on a black key, 11 on a white one
};

class NoteMarks : public KeyMarks, public testing::WithParamInterface<NoteCase> {};

TEST_P(NoteMarks, MarkTheKeyOfNotePlusOne) {
  const NoteCase& c = GetParam();
  play_note(0, 40);  // entry 41, an E: a mark the note below must take off
  play_note(0, c.note);
  EXPECT_EQ(changes(0), c.x ? mark(c.x, c.first_row) : std::vector<std::string>{});
  // The sum is cut to a byte: note 0xFF becomes entry 0, the leftmost B.
  EXPECT_EQ(part_meters[0].mark, c.x ? uint8_t(c.note + 1) : NO_MARK);
}

// Notes 0 to 94 and 0xFF get a mark. Note 95 would be entry 96, which the position table still
// has, but it shows none, and neither do 0xC0 and 0xFE. Each of those must still remove the mark
// of note 40.
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteMarks,
    testing::Values(NoteCase{"FF_leftmost_B", 0xFF, 9, 11}, NoteCase{"0_first_C", 0x00, 15, 11},
                    NoteCase{"1_first_C_sharp", 0x01, 18, 4}, NoteCase{"94_last_A_sharp", 94, 342, 4},
                    NoteCase{"93_last_full_A", 93, 339, 11}, NoteCase{"95_none", 95, 0, 0},
                    NoteCase{"C0_none", 0xC0, 0, 0}, NoteCase{"FE_none", 0xFE, 0, 0}),
    [](const testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

TEST_F(KeyMarks, AMovingMarkPutsTheKeyItLeftBack) {
  play_note(3, 13);  // entry 14, the C sharp right of white key 8
  EXPECT_EQ(changes(3), mark(60, 4));
  play_note(3, 14);  // entry 15, the D: white key 9
  // White keys are six dots apart from x 9 on, so key 9 is marked at 9 + 6 * 9 = 63. Nothing else
  // may differ, so the black key has its own dots back; the step after this one checks the same
  // for a white key.
  EXPECT_EQ(changes(3), mark(63, 11));
  play_note(3, 13);
  EXPECT_EQ(changes(3), mark(60, 4));
  // No note sounds: the mark goes, the keyboard is as drawn.
  records[3].state = LAMP_OFF;
  tick();
  EXPECT_TRUE(changes(3).empty());
  EXPECT_EQ(part_meters[3].mark, NO_MARK);
}

TEST(KeyMarkTable, FollowsTheStripsWhiteAndBlackKeys) {
  // The leftmost B, and the strip's last key, the E of white key 59 at strip dots 355-357.
  EXPECT_EQ(key_mark_positions[0].column, 1);
  // Columns are bytes of the screen row, and the strip starts at x 8, in column 1. 0x70 sets dots
  // 1 to 3 of that byte, x 9 to 11.
  EXPECT_EQ(key_mark_positions[0].white_mask[0], 0x70);
  EXPECT_EQ(key_mark_positions[101].column, 45);
  // Column 45 starts at x 360 and 0x1C sets its dots 3 to 5, so the mark is at x 363 to 365, strip
  // dots 355 to 357.
  EXPECT_EQ(key_mark_positions[101].white_mask[0], 0x1C);
  EXPECT_EQ(key_mark_positions[101].white_mask[1], 0x00);
  // A mark straddling two bytes: entry 2, C sharp at strip dots 10-12 (x 18-20).
  EXPECT_EQ(key_mark_positions[2].column, 2);
  EXPECT_EQ(key_mark_positions[2].black_mask[0], 0x38);
  int white = 0, black = 0;
  for (const KeyMarkPosition& p : key_mark_positions) {
    // Either byte may hold the dots, so both are joined before the test. An entry must have a
    // white mask or a black one, not both and not neither.
    const bool is_white = p.white_mask[0] | p.white_mask[1], is_black = p.black_mask[0] | p.black_mask[1];
    EXPECT_NE(is_white, is_black);
    white += is_white;
    black += is_black;
  }
  // White keys 0 to 59 and 42 black ones make up the 102 entries, 0 to 101.
  EXPECT_EQ(white, 60);
  EXPECT_EQ(black, 42);
}

struct LampCase {
  const char* name;
  uint8_t pan;
  bool left, right;
};

class SideLamp : public MeterTest, public testing::WithParamInterface<LampCase> {};

TEST_P(SideLamp, ShowsThePanInItsHalves) {
  const LampCase& c = GetParam();
  all_quiet();
  records[2] = Record{0, 0, c.pan, 0, 0, 0};
  // Part 9 is Q, the second PCM part, so one tick covers both lamp positions: C in the FM column
  // and Q at x 24 + 88 = 112.
  records[9] = Record{0, 0, c.pan, 0, 0, 0};
  tick();
  const std::string left = c.left ? std::string(16, '#') : std::string(16, '.');
  const std::string right = c.right ? std::string(16, '#') : std::string(16, '.');
  for (int r = 0; r < 2; ++r) {
    // This is the first tick after meter_ticks was set to 0, so the lamp is in the full phase of
    // its pulse and a lit half has all its 16 dots.
    EXPECT_EQ(dots(fm_lamp_row(2) + r, 288, 320, COLOUR_RED), left + right) << "C, row " << r;
    EXPECT_EQ(dots(pcm_lamp_row(1) + r, 112, 144, COLOUR_RED), left + right) << "Q, row " << r;
  }
  EXPECT_EQ(part_meters[2].side, c.pan);
  // Bit 7 of byte 01h: the lamp goes dark.
  records[2].state = LAMP_OFF;
  records[9].state = LAMP_OFF;
  tick();
  EXPECT_EQ(dots(fm_lamp_row(2), 288, 320, COLOUR_BLACK), std::string(32, '#'));
  EXPECT_EQ(dots(pcm_lamp_row(1) + 1, 112, 144, COLOUR_BLACK), std::string(32, '#'));
  EXPECT_EQ(part_meters[2].side, LAMP_DARK);
}

// Bit 7 lights the left half and bit 6 the right one. A pan with neither bit lights both, like
// 0xC0.
INSTANTIATE_TEST_SUITE_P(Pans, SideLamp,
                         testing::Values(LampCase{"C0_both", 0xC0, true, true}, LampCase{"40_right", 0x40, false, true},
                                         LampCase{"80_left", 0x80, true, false}, LampCase{"00_both", 0x00, true, true}),
                         [](const testing::TestParamInfo<LampCase>& info) { return std::string(info.param.name); });

TEST_F(MeterTest, ASteadyLampPulsesDownToDarkAndBackEvery64Ticks) {
  all_quiet();
  records[0] = Record{0, 0, 0x80, 0, 0, 0};
  const std::pair<std::string, std::string> full = {std::string(16, '#'), std::string(16, '#')};
  // The second row is shifted by one dot against the first, so half brightness looks like a
  // checkerboard; the quarter pattern is shifted in the same way.
  const std::pair<std::string, std::string> half = {"#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#"};
  const std::pair<std::string, std::string> quarter = {"#...#...#...#...", ".#...#...#...#.."};
  const std::pair<std::string, std::string> dark = {std::string(16, '.'), std::string(16, '.')};
  // After the tick that saw meter_ticks = t.
  const std::pair<int, std::pair<std::string, std::string>> expected[] = {
      {0, full}, {3, full}, {4, half}, {19, half}, {20, quarter}, {35, quarter},
      {36, dark}, {51, dark}, {52, full}, {67, full}, {68, half}, {84, quarter}};
  int t = 0;
  for (const auto& [at, rows] : expected) {
    // t counts the ticks already run, so this stops just after the one that saw at: for 3 after 0
    // it runs three more, and meter_ticks is then 4.
    tick(at + 1 - t);
    t = at + 1;
    EXPECT_EQ(dots(74, 288, 304, COLOUR_RED), rows.first) << "tick " << at;
    EXPECT_EQ(dots(75, 288, 304, COLOUR_RED), rows.second) << "tick " << at;
    EXPECT_EQ(dots(74, 304, 320, COLOUR_BLACK), std::string(16, '#')) << "right half stays dark, tick " << at;
  }
}

TEST_F(MeterTest, AfterAResetEverythingIsDarkAndTheNextTickLightsLampsButNotBars) {
  for (int part = 0; part < METER_PARTS; ++part) records[size_t(part)] = Record{RESTART, SOUNDING, 0xC0, 0, PLAYING, 40};
  tick();
  // Makes sure that a bar and a key mark are really lit, since the checks for darkness after the
  // reset would prove little otherwise.
  ASSERT_EQ(lit(72, 144, 272), 127);
  ASSERT_EQ(lit(fm_strip_row(0) + 11, 8, 368), 3);
  run([] { meters_reset(); });
  const std::string dark_bar(128, '#'), dark_lamp(32, '#');
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(dots(fm_bar_row(k), 144, 272, COLOUR_BLACK), dark_bar) << k;
    EXPECT_EQ(dots(fm_lamp_row(k), 288, 320, COLOUR_BLACK), dark_lamp) << k;
    EXPECT_EQ(lit(fm_strip_row(k) + 11, 8, 368), 0) << k;
    // Note 40 marks white key 24, at x 9 + 6 * 24 = 153. After the reset the five white dots of
    // that key are whole again between its borders.
    EXPECT_EQ(dots(fm_strip_row(k) + 11, 151, 158, COLOUR_WHITE), ".#####.") << k;
    EXPECT_EQ(part_meters[k].mark, NO_MARK);
  }
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(lit(pcm_bar_row(j), pcm_bar_x(j), pcm_bar_x(j) + 64), 0) << j;
    EXPECT_EQ(lit(pcm_lamp_row(j), pcm_bar_x(j), pcm_bar_x(j) + 32), 0) << j;
  }
  for (const PartMeter& m : part_meters) {
    // The level is 0 and not BAR_OFF: a bar that is off would light on the next tick of a playing
    // part, but one shown at length 0 waits for a restart. The lamps need no restart, because the
    // pan read differs from LAMP_DARK.
    EXPECT_EQ(m.level, 0);
    EXPECT_EQ(m.side, LAMP_DARK);
    EXPECT_EQ(m.side_pattern, PATTERN_FULL);
  }
  // Still playing, no restart: lamps come on, bars stay dark; part B's lamp is off.
  for (Record& r : records) r.flags = 0;
  records[1].state |= LAMP_OFF;
  tick();
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(lit(fm_bar_row(k), 144, 272), 0) << k;
    EXPECT_EQ(lit(fm_lamp_row(k), 288, 320), k == 1 ? 0 : 32) << k;
  }
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(lit(pcm_bar_row(j), pcm_bar_x(j), pcm_bar_x(j) + 64), 0) << j;
    EXPECT_EQ(lit(pcm_lamp_row(j) + 1, pcm_bar_x(j), pcm_bar_x(j) + 32), 32) << j;
  }
  records[0].flags = RESTART;
  tick();
  EXPECT_EQ(lit(72, 144, 272), 127);
}

TEST_F(MeterTest, ATickWithNothingChangedDrawsNothing) {
  all_quiet();
  records[0] = Record{RESTART, SOUNDING, 0xC0, 0, PLAYING, 40};
  records[8] = Record{RESTART, 0, 0x40, 0, PLAYING, 0};
  tick();
  records[0].flags = 0;
  records[8].flags = 0;
  // Marks in colour 5 on the lit bar, the lit lamp and the key mark: no step may
  // rewrite them while nothing changes.
  const struct {
    // In order: A's bar, A's lamp, the middle of the mark at x 153 to 155, P's bar, and the right
    // half of P's lamp, the one that pan 0x40 lights.
    int x, y;
  } marks[] = {{150, 73}, {290, 75}, {8 + 6 * 24 + 2, fm_strip_row(0) + 12}, {30, 332}, {50, 337}};
  run([&] {
    display::grcg_color(5);
    // A row has 80 bytes and the highest bit is the leftmost dot: x 150, y 73 is byte 80 * 73 + 18
    // with mask 0x02. The GRCG supplies the colour, so only the set bit's dot changes.
    for (const auto& m : marks)
      runtime::poke8(display::VRAM_SEGMENT, uint16_t(80 * m.y + m.x / 8), uint8_t(0x80 >> (m.x % 8)));
  });
  // These ticks see meter_ticks at 1 and 2. The lamp's pattern changes at 4, and going that far
  // would rightly redraw the lamp over its marks.
  tick(2);
  for (const auto& m : marks) EXPECT_EQ(colour(m.x, m.y), 5) << m.x << "," << m.y;
}

TEST_F(MeterTest, TheHookLeavesTheMainProgramsTilesAndModeAndChainsOn) {
  all_quiet();
  // Every part has a bar, a lamp and a mark to draw, so the hook has to change the GRCG colour
  // before it can give it back.
  for (int part = 0; part < METER_PARTS; ++part) records[size_t(part)] = Record{RESTART, SOUNDING, 0xC0, 0, PLAYING, 50};
  run([] { display::grcg_color(display::COLOUR_CYAN); });
  const uint8_t copies_before[5] = {machine.memory().ram(machine::BIOS_GRCG_MODE_COPY)[0],
                                    machine.memory().ram(machine::BIOS_GRCG_TILE_COPY)[0],
                                    machine.memory().ram(machine::BIOS_GRCG_TILE_COPY)[1],
                                    machine.memory().ram(machine::BIOS_GRCG_TILE_COPY)[2],
                                    machine.memory().ram(machine::BIOS_GRCG_TILE_COPY)[3]};
  tick(3);
  for (int plane = 0; plane < 4; ++plane) {
    // Each tile belongs to one colour plane and is 0xFF where the colour has that plane's bit. The
    // BIOS copies must agree with the registers again, or code that restores from them would bring
    // back the hook's colour.
    EXPECT_EQ(machine.graphics().tile(plane), (display::COLOUR_CYAN >> plane) & 1 ? 0xFF : 0x00) << plane;
    EXPECT_EQ(machine.memory().ram(machine::BIOS_GRCG_TILE_COPY)[plane], copies_before[1 + plane]) << plane;
  }
  EXPECT_EQ(machine.memory().ram(machine::BIOS_GRCG_MODE_COPY)[0], copies_before[0]);
  EXPECT_EQ(machine.graphics().grcg_mode(), display::GRCG_READ_MODIFY_WRITE);
  EXPECT_EQ(meter_ticks, 3);
  ASSERT_EQ(chained.size(), 3u);
  // The next hook in the chain finds the records through BP and DX, so the meters must pass both
  // on unchanged, once per tick.
  for (const runtime::Regs& r : chained) {
    EXPECT_EQ(r.bp, RECORDS_AT);
    EXPECT_EQ(r.dx, 0x20);
  }
}

TEST_F(MeterTest, RecordsAreReadAtTheDistanceTheDriverGives) {
  // Record 8 now starts at 0xC000 + 8 * 0x18 = 0xC0C0 instead of 0xC100, so a fixed distance of
  // 0x20 would read the wrong bytes. The size still covers offset 15h, the last byte the meters
  // read.
  record_bytes = 0x18;
  all_quiet();
  records[0] = Record{RESTART, LAMP_OFF, 0xC0, 100, PLAYING, 0};
  records[8] = Record{RESTART, LAMP_OFF, 0xC0, 87, PLAYING, 0};
  records[15] = Record{RESTART, LAMP_OFF, 0xC0, 67, PLAYING, 0};
  tick();
  EXPECT_EQ(lit(72, 144, 272), 27);
  // Volume 87 gives (127 - 87) / 2 = 20 dots on P, and 67 gives (127 - 67) / 2 = 30 on W, the last
  // record.
  EXPECT_EQ(lit(pcm_bar_row(0), pcm_bar_x(0), pcm_bar_x(0) + 64), 20);
  EXPECT_EQ(lit(pcm_bar_row(7), pcm_bar_x(7), pcm_bar_x(7) + 64), 30);
  EXPECT_EQ(meter_record_bytes, 0x18);
  ASSERT_EQ(chained.size(), 1u);
  EXPECT_EQ(chained[0].dx, 0x18);
}

}  // namespace
}  // namespace screens
