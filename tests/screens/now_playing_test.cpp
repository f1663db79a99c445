// The main screen as draw_main_screen builds it, the information line's live values
// and the parts' on/off switches.
#include <gtest/gtest.h>

#include <string>

#include "display/graphics.h"
#include "display/text.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/crtc.h"
#include "machine/pc98/graphics.h"
#include "machine/zindo/zindo.h"
#include "runtime/cpu.h"
#include "screens/panel_fixture.h"

namespace screens {
namespace {

using display::COLOUR_BACKGROUND;
using display::COLOUR_BLACK;
using display::COLOUR_BLUE;
using display::COLOUR_CYAN;
using display::COLOUR_GREEN;
using display::COLOUR_SHADOW;
using display::COLOUR_WHITE;

// The dots of a text field on the information line (row 43, 16 rows).
struct Field {
  // Both in byte columns of eight dots: {52, 4} covers x 416 to 447.
  int column, width_bytes;
};
constexpr Field TEMPO_FIELD{52, 4};
constexpr Field BENCH_FIELD{65, 4};

class MainScreen : public PanelTest {
 protected:
  // The right and lower edges are exclusive, so the rows compared are 43 to 58.
  std::string field(Field f) { return picture(8 * f.column, 43, 8 * (f.column + f.width_bytes), 59); }
  // The expected picture of a field, drawn on a fresh machine. `background` has to match the way
  // the field was last drawn: the default for texts that draw_main_screen put there,
  // COLOUR_BACKGROUND for a value drawn again over an older one.
  static std::string text_alone(int colour, Field f, const char* text, int background = display::NO_BACKGROUND) {
    return reference_picture([&] { display::put_text(colour, f.column, 43, text, background, f.width_bytes); },
                             8 * f.column, 43, 8 * (f.column + f.width_bytes), 59);
  }
  // The device name field of part k: byte columns 9-15 of its label row.
  std::string device_field(int k) { return picture(72, part_label_row(k), 128, part_label_row(k) + 8); }
  // Column 9 is x 72, the left edge of device_field, so the two strings can be compared directly.
  // The seven columns are wider than a name such as "OPM 1", so leftover dots behind a short name
  // also make the comparison fail.
  static std::string small_text_alone(int colour, int k, const char* text) {
    return reference_picture([&] { display::put_small_text(colour, 9, part_label_row(k), text); }, 72,
                             part_label_row(k), 128, part_label_row(k) + 8);
  }
  int count_colour(int x_from, int y_from, int x_to, int y_to, int c) {
    int n = 0;
    for (int y = y_from; y < y_to; ++y)
      for (int x = x_from; x < x_to; ++x) n += colour(x, y) == c;
    return n;
  }
  // Stores the word in MXDRV's work area in the machine's memory, low byte first: -7 is FFF9h and
  // becomes F9h, FFh. Nothing is drawn until refresh_tempo runs.
  void set_tempo_word(int16_t value) {
    uint8_t* at = machine.memory().ram(
        runtime::FarPtr{machine.mxdrv()->segment(), machine::mxdrv::WORK_OFFSET + machine::mxdrv::WORK_TEMPO}.linear());
    at[0] = uint8_t(value);
    at[1] = uint8_t(uint16_t(value) >> 8);
  }
  // The byte in which toggle_pcm_part flips one bit per part, bit n - 1 for key n.
  uint8_t mxdrv_block_byte7() {
    return machine.memory().ram(runtime::FarPtr{machine.mxdrv()->segment(), machine::mxdrv::BLOCK_OFFSET}.linear())[7];
  }
  // ZINDO's words in front of its work area.
  uint8_t* zindo_at(uint16_t offset) {
    // The segment comes from ZINDO's interrupt vector, so this holds while the vector still points
    // at the driver itself.
    return machine.memory().ram(runtime::FarPtr{machine.cpu().vector(machine::zindo::ZINDO_VECTOR).seg, offset}.linear());
  }
  uint16_t bench_count() {
    const uint8_t* at = zindo_at(machine::zindo::ZINDO_BENCH_COUNT_OFFSET);
    return uint16_t(at[0] | at[1] << 8);
  }
  void set_bench_result(uint16_t value) {
    uint8_t* at = zindo_at(machine::zindo::ZINDO_BENCH_RESULT_OFFSET);
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
  }
  // `k` counts from 0, whereas toggle_part takes key numbers from 1: key 3 changes assigned(2).
  uint8_t assigned(int k) { return machine.mxdrv()->devices().assignment()[size_t(k)]; }
};

TEST_F(MainScreen, ShowsTheLabelsTheInformationLineAndTheDeviceColumn) {
  start("Song title", "BANK.PDX");
  keep_screenshot("main_screen.png");
  EXPECT_TRUE(machine.graphics().shown());
  for (int k = 0; k < 8; ++k) {
    const char label[] = {char('A' + k), ' ', 'P', 'a', 'r', 't', '\0'};
    // The label's six characters take 48 dots, x 8 to 55.
    EXPECT_EQ(picture(8, part_label_row(k), 56, part_label_row(k) + 8),
              reference_picture([&] { display::put_small_text(COLOUR_WHITE, 1, part_label_row(k), label); }, 8,
                                part_label_row(k), 56, part_label_row(k) + 8))
        << label;
    // MXDRV's start assignment: A-H on OPM 1-8.
    const std::string name = "OPM " + std::to_string(k + 1);
    EXPECT_EQ(device_field(k), small_text_alone(COLOUR_WHITE, k, name.c_str())) << k;
    // The brackets stand in byte columns 8 and 16, just outside the seven columns of device_field,
    // so they need a check of their own.
    EXPECT_GT(count_colour(64, part_label_row(k), 72, part_label_row(k) + 8, COLOUR_WHITE), 0) << "[ of " << k;
    EXPECT_GT(count_colour(128, part_label_row(k), 136, part_label_row(k) + 8, COLOUR_WHITE), 0) << "] of " << k;
  }
  for (int j = 0; j < 8; ++j) {
    const int column = 1 + 11 * (j % 4), row = 321 + 24 * (j / 4);
    const char label[] = {char('P' + j), ' ', 'P', 'a', 'r', 't', '\0'};
    EXPECT_EQ(picture(8 * column, row, 8 * column + 48, row + 8),
              reference_picture([&] { display::put_small_text(COLOUR_WHITE, column, row, label); }, 8 * column, row,
                                8 * column + 48, row + 8))
        << label;
  }
  EXPECT_EQ(field({1, 12}), text_alone(COLOUR_GREEN, {1, 12}, "Now playing:"));
  EXPECT_EQ(field({27, 4}), text_alone(COLOUR_GREEN, {27, 4}, "PCM:"));
  EXPECT_EQ(field({31, 13}), text_alone(COLOUR_BLUE, {31, 13}, "BANK.PDX"));
  EXPECT_EQ(field({46, 6}), text_alone(COLOUR_GREEN, {46, 6}, "Tempo:"));
  EXPECT_EQ(field(TEMPO_FIELD), text_alone(COLOUR_CYAN, TEMPO_FIELD, "+000"));
  // A count of lit dots does not depend on the reference drawing: two blank pictures would agree
  // with each other, but fail here.
  EXPECT_GT(count_colour(416, 43, 448, 59, COLOUR_CYAN), 40);
  EXPECT_GT(count_colour(72, 70, 128, 78, COLOUR_WHITE), 20);
  EXPECT_EQ(field({59, 6}), text_alone(COLOUR_GREEN, {59, 6}, "Bench:"));
  // No file name and no bench value yet.
  EXPECT_EQ(count_colour(104, 43, 208, 59, COLOUR_BACKGROUND), 104 * 16);
  EXPECT_EQ(count_colour(520, 43, 552, 59, COLOUR_BACKGROUND), 32 * 16);
  EXPECT_EQ(picture(8, 20, 632, 36),
            reference_picture([] { display::put_message(COLOUR_WHITE, "Song title"); }, 8, 20, 632, 36));
}

TEST_F(MainScreen, TheLevelPanGlyphStandsUnderEachSmallLabel) {
  start();
  // Nine rows of sixteen dots, '#' where the dot is white.
  const char* rows[] = {"#...............", "#....#.#........", "#....#.#........", "###...#...#.....",
                        "................", "###...##..#..#..", "#..#.#..#.##.#..", "###..####.#.##..",
                        "#....#..#.#..#.."};
  for (int j = 0; j < 8; ++j) {
    // The glyph starts at its label's left edge and nine rows below the label's top: labels fill
    // rows 321 to 328, glyphs start on 330. For j = 5 that is x 96, y 354.
    const int x = 8 * (1 + 11 * (j % 4)), y = 330 + 24 * (j / 4);
    for (int r = 0; r < 9; ++r) EXPECT_EQ(dots(y + r, x, x + 16, COLOUR_WHITE), rows[r]) << j << " row " << r;
  }
}

TEST_F(MainScreen, TheMetersStartDark) {
  start();
  for (int k = 0; k < 8; ++k) {
    const int y0 = 68 + 31 * k;
    // The count equals the area, so a single dot of another colour fails the test.
    EXPECT_EQ(count_colour(144, y0 + 4, 272, y0 + 8, COLOUR_BLACK), 128 * 4) << k;
    EXPECT_EQ(count_colour(288, y0 + 6, 320, y0 + 8, COLOUR_BLACK), 32 * 2) << k;
    // The first dot to the right of the lower bar, which pins down where the bar ends.
    EXPECT_EQ(colour(320, y0 + 6), COLOUR_BACKGROUND) << k;
  }
  for (int j = 0; j < 8; ++j) {
    // The same 88-dot and 24-row steps as the small labels: j = 5 gives xb 93 and yb 343, so its
    // upper bar starts at x 112, row 355.
    const int xb = 5 + 88 * (j % 4), yb = 319 + 24 * (j / 4);
    EXPECT_EQ(count_colour(xb + 19, yb + 12, xb + 83, yb + 14, COLOUR_BLACK), 64 * 2) << j;
    EXPECT_EQ(count_colour(xb + 19, yb + 17, xb + 51, yb + 19, COLOUR_BLACK), 32 * 2) << j;
  }
}

struct TempoCase {
  int16_t value;
  const char* shown;
};

class TempoDisplay : public MainScreen, public testing::WithParamInterface<TempoCase> {};

TEST_P(TempoDisplay, IsASignAndThreeDigits) {
  start();
  // Calls show_tempo directly, without the comparison with shown_tempo that refresh_tempo makes,
  // so 0 is drawn again too.
  run([] { show_tempo(GetParam().value); });
  EXPECT_EQ(field(TEMPO_FIELD), text_alone(COLOUR_CYAN, TEMPO_FIELD, GetParam().shown, COLOUR_BACKGROUND));
}

// Values beyond three digits stop at 999 with their sign kept. -32768 is the edge case, since its
// positive counterpart does not fit in int16_t.
INSTANTIATE_TEST_SUITE_P(Values, TempoDisplay,
                         testing::Values(TempoCase{0, "+000"}, TempoCase{50, "+050"}, TempoCase{100, "+100"},
                                         TempoCase{255, "+255"}, TempoCase{-1, "-001"}, TempoCase{-2, "-002"},
                                         TempoCase{-255, "-255"}, TempoCase{1234, "+999"},
                                         TempoCase{-32768, "-999"}));

TEST_F(MainScreen, RefreshTempoShowsTheWordWhenItDiffersFromTheLastShown) {
  start();
  set_tempo_word(-7);
  run([] { refresh_tempo(); });
  EXPECT_EQ(shown_tempo, -7);
  EXPECT_EQ(field(TEMPO_FIELD), text_alone(COLOUR_CYAN, TEMPO_FIELD, "-007", COLOUR_BACKGROUND));
  // A new main screen shows +000 until the word changes again.
  run([] {
    // The word still holds -7 and so does shown_tempo, so refresh_tempo finds no difference and
    // the fresh +000 stays.
    draw_main_screen();
    refresh_tempo();
  });
  EXPECT_EQ(field(TEMPO_FIELD), text_alone(COLOUR_CYAN, TEMPO_FIELD, "+000"));
  set_tempo_word(12);
  run([] { refresh_tempo(); });
  EXPECT_EQ(field(TEMPO_FIELD), text_alone(COLOUR_CYAN, TEMPO_FIELD, "+012", COLOUR_BACKGROUND));
}

TEST_F(MainScreen, BenchCountRisesOnEvery256thCallWithTheVsyncReArmed) {
  start();
  uint16_t count_before = 0, after_255 = 0, after_256 = 0, after_512 = 0;
  // Both flags start as the opposite of what is expected, so they pass only if the body really
  // sets them.
  bool armed_after_255 = true, armed_after_256 = false;
  run([&] {
    count_before = bench_count();
    // start() has set bench_passes to 0, so 255 calls stop one short of the step.
    for (int i = 0; i < 255; ++i) bench_tick();
    after_255 = bench_count();
    armed_after_255 = machine.crtc().armed();
    bench_tick();
    armed_after_256 = machine.crtc().armed();
    after_256 = bench_count();
    for (int i = 0; i < 256; ++i) bench_tick();
    after_512 = bench_count();
  });
  EXPECT_EQ(after_255, count_before);
  EXPECT_FALSE(armed_after_255);
  // The cast makes the expected count wrap from 65535 to 0 as the 16-bit word does.
  EXPECT_EQ(after_256, uint16_t(count_before + 1));
  EXPECT_TRUE(armed_after_256);
  EXPECT_EQ(after_512, uint16_t(count_before + 2));
}

TEST_F(MainScreen, BenchResultIsShownWhenItChangesAndBelow10000) {
  start();
  // One tick per result is enough: the result is looked at on each of these calls, not just on the
  // 256th.
  auto tick_with_result = [&](uint16_t result) {
    set_bench_result(result);
    run([] { bench_tick(); });
  };
  // 0 equals the shown_bench that start() sets, so the field stays blank. The same 0 is drawn as
  // 0000 at the end, when it follows 9999.
  tick_with_result(0);
  EXPECT_EQ(count_colour(520, 43, 552, 59, COLOUR_BACKGROUND), 32 * 16) << "0 is never drawn first";
  tick_with_result(37);
  EXPECT_EQ(field(BENCH_FIELD), text_alone(COLOUR_CYAN, BENCH_FIELD, "0037", COLOUR_BACKGROUND));
  EXPECT_EQ(shown_bench, 37);
  // 10000 does not fit the four digits, so the last value shown stays.
  tick_with_result(10000);
  EXPECT_EQ(field(BENCH_FIELD), text_alone(COLOUR_CYAN, BENCH_FIELD, "0037", COLOUR_BACKGROUND));
  tick_with_result(9999);
  EXPECT_EQ(field(BENCH_FIELD), text_alone(COLOUR_CYAN, BENCH_FIELD, "9999", COLOUR_BACKGROUND));
  tick_with_result(0);
  EXPECT_EQ(field(BENCH_FIELD), text_alone(COLOUR_CYAN, BENCH_FIELD, "0000", COLOUR_BACKGROUND));
}

TEST_F(MainScreen, Key3DimsPartCAndSendsDevice0ThenRestoresIt) {
  start();
  run([] { toggle_part(3); });
  // Device 0 silences part C, while its neighbour B keeps device 2.
  EXPECT_EQ(assigned(2), 0);
  EXPECT_EQ(assigned(1), 2);
  // Part C is bit 2: FFh without 04h is FBh.
  EXPECT_EQ(part_on, 0xFB);
  EXPECT_EQ(device_field(2), small_text_alone(COLOUR_SHADOW, 2, "OPM 3"));
  run([] { toggle_part(3); });
  EXPECT_EQ(assigned(2), 3);
  EXPECT_EQ(part_on, 0xFF);
  EXPECT_EQ(device_field(2), small_text_alone(COLOUR_WHITE, 2, "OPM 3"));
}

TEST_F(MainScreen, ShiftedKeysFlipThePcmPartsBitsAndDrawNothing) {
  start();
  const std::string before = picture(0, 0, 640, 400);
  const uint8_t byte7 = mxdrv_block_byte7();
  run([] { toggle_pcm_part(3); });
  // The expected values are relative to the byte at the start, and the flips add up: key 3 gives
  // 04h, key 8 makes it 84h, key 3 again leaves 80h.
  EXPECT_EQ(mxdrv_block_byte7(), byte7 ^ 0x04);
  run([] { toggle_pcm_part(8); });
  EXPECT_EQ(mxdrv_block_byte7(), byte7 ^ 0x84);
  run([] { toggle_pcm_part(3); });
  EXPECT_EQ(mxdrv_block_byte7(), byte7 ^ 0x80);
  EXPECT_EQ(picture(0, 0, 640, 400), before);
}

TEST_F(MainScreen, ApplyPartDevicesReadsTheAssignmentAndKeepsSwitchedOffPartsSilent) {
  start();
  run([] {
    // B must be off before the new devices are sent, so that apply_part_devices meets a
    // switched-off part with a new device.
    toggle_part(2);
    const uint8_t chosen[FM_PARTS] = {9, 10, 11, 0, 0, 0, 0, 1};
    send_devices(chosen);
    apply_part_devices();
  });
  const uint8_t expected_devices[] = {9, 10, 11, 0, 0, 0, 0, 1};
  // part_devices keeps the 10 chosen for B even though MXDRV's own assignment for it is 0;
  // switching B on again sends that remembered number.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(part_devices[k], expected_devices[k]) << k;
  EXPECT_EQ(assigned(0), 9);
  EXPECT_EQ(assigned(1), 0) << "B stays off";
  EXPECT_EQ(assigned(2), 11);
  // A shorter name replaces a longer one on its bar; B's new name is dimmed.
  EXPECT_EQ(device_field(0), small_text_alone(COLOUR_WHITE, 0, "SSG 1"));
  EXPECT_EQ(device_field(1), small_text_alone(COLOUR_SHADOW, 1, "SSG 2"));
  // Device 0 on a part that is switched on shows as dashes in white, unlike a switched-off part,
  // which keeps its name in the shadow colour.
  EXPECT_EQ(device_field(3), small_text_alone(COLOUR_WHITE, 3, "------"));
  // Switched on again, B gets the device it was given while off.
  run([] { toggle_part(2); });
  EXPECT_EQ(assigned(1), 10);
}

}  // namespace
}  // namespace screens
