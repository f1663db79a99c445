#pragma once
// The now-playing panel of the main screen: the message line with the song's title,
// the information line (file, bank, tempo, bench counter), the labels and device
// names of the sixteen part blocks, and the parts' on/off switches.

#include <cstdint>

namespace screens {

// The information line (text row 43) and its fields' byte columns.
constexpr int INFO_ROW = 43;
constexpr int INFO_SONG_COLUMN = 13;  // the song's file name, written by the loader
constexpr int INFO_BANK_COLUMN = 31;  // the name of the bank that ZINDO holds
constexpr int INFO_TEMPO_COLUMN = 52;
constexpr int INFO_BENCH_COLUMN = 65;
constexpr int INFO_NAME_BYTES = 13;   // the bar behind a file or bank name

// The label row of part block k (A-H) and the column of its device name.
constexpr int part_label_row(int k) { return 70 + 31 * k; }
constexpr int DEVICE_NAME_COLUMN = 9;
constexpr int DEVICE_NAME_BAR_BYTES = 7;

// The tempo word as last shown; the main loop sets it to 0 at its entry.
extern int16_t shown_tempo;
// Calls of bench_tick modulo 256, and the bench result as last shown.
extern uint8_t bench_passes;
extern uint16_t shown_bench;

// "Lv." over "PAN": 9 rows of 16 dots, left byte first; labels a small block's bar and
// lamp.
constexpr int LEVEL_PAN_GLYPH_ROWS = 9;
extern const uint8_t level_pan_glyph[LEVEL_PAN_GLYPH_ROWS][2];

// The whole main screen, drawn with the graphics display hidden; the caller shows it
// with graphics_show. Ends with meters_reset.
void draw_main_screen();

// The tempo as a sign and three digits at column 52 of the information line.
void show_tempo(int16_t value);
// Shows MXDRV's tempo word when it differs from shown_tempo. Once per polling pass.
void refresh_tempo();
// Once per polling pass: every 256th call re-arms the vertical-sync interrupt (port
// 64h) and adds 1 to ZINDO's bench count; shows ZINDO's bench result when it changed.
void bench_tick();

// Keys 1-8: switches part A+n-1 off (device 0, its name dimmed) or back on.
void toggle_part(int n);
// SHIFT + keys 1-8: flips PCM part P+n-1 in MXDRV's function-0Ch block.
void toggle_pcm_part(int n);
// Reads MXDRV's assignment into part_devices, redraws the device column and sends the
// assignment with the switched-off parts at device 0.
void apply_part_devices();
// The device column drawn again from part_devices (switched-off parts dimmed) and the
// assignment sent with the switched-off parts at device 0.
void send_part_switches();

// level_pan_glyph in colour 15 at (column, row).
void draw_level_pan_glyph(int column, int row);

}  // namespace screens
