// The main screen as one picture: frames, part labels, the information line's fixed
// texts, the title and the device column, drawn while the display is hidden.
#include "screens/now_playing.h"

#include "display/frames.h"
#include "display/graphics.h"
#include "display/text.h"
#include "display/text_screen.h"
#include "display/vram.h"
#include "screens/device_assignment.h"
#include "screens/meters.h"
#include "screens/part_state.h"
#include "song/song_info.h"

namespace screens {

const uint8_t level_pan_glyph[LEVEL_PAN_GLYPH_ROWS][2] = {
    {0x80, 0x00}, {0x85, 0x00}, {0x85, 0x00}, {0xE2, 0x20}, {0x00, 0x00},
    {0xE3, 0x24}, {0x94, 0xB4}, {0xE7, 0xAC}, {0x84, 0xA4},
};

namespace {

constexpr int PART_LABEL_COLUMN = 1;
constexpr int OPEN_BRACKET_COLUMN = 8;
constexpr int CLOSE_BRACKET_COLUMN = 16;

// The small blocks P-W: four to a row, 11 byte columns apart, label rows 321 and 345,
// the level/pan glyph 9 rows under the label.
constexpr int PCM_PARTS = 8;
constexpr int PCM_BLOCKS_PER_ROW = 4;
constexpr int PCM_LABEL_COLUMN_PITCH = 11;
constexpr int PCM_LABEL_ROW = 321;
constexpr int PCM_LABEL_ROW_PITCH = 24;
constexpr int GLYPH_BELOW_LABEL_ROWS = 9;

struct InfoText {
  int column;
  const char* text;
};
constexpr InfoText INFO_LABELS[] = {{1, "Now playing:"}, {27, "PCM:"}, {46, "Tempo:"}, {59, "Bench:"}};

void draw_part_labels() {
  for (int k = 0; k < FM_PARTS; ++k) {
    const char label[] = {char('A' + k), ' ', 'P', 'a', 'r', 't', '\0'};
    display::put_small_text(display::COLOUR_WHITE, PART_LABEL_COLUMN, part_label_row(k), label);
  }
  for (int j = 0; j < PCM_PARTS; ++j) {
    const char label[] = {char('P' + j), ' ', 'P', 'a', 'r', 't', '\0'};
    const int column = PART_LABEL_COLUMN + PCM_LABEL_COLUMN_PITCH * (j % PCM_BLOCKS_PER_ROW);
    const int row = PCM_LABEL_ROW + PCM_LABEL_ROW_PITCH * (j / PCM_BLOCKS_PER_ROW);
    display::put_small_text(display::COLOUR_WHITE, column, row, label);
    draw_level_pan_glyph(column, row + GLYPH_BELOW_LABEL_ROWS);
  }
}

void draw_information_line() {
  for (const InfoText& label : INFO_LABELS) display::put_text(display::COLOUR_GREEN, label.column, INFO_ROW, label.text);
  display::put_text(display::COLOUR_BLUE, INFO_BANK_COLUMN, INFO_ROW, song::song_info.bank_name);
  display::put_text(display::COLOUR_CYAN, INFO_TEMPO_COLUMN, INFO_ROW, "+000");
}

// Every part in white, whatever its switch: the first toggle dims it in place.
void draw_device_column() {
  for (int k = 0; k < FM_PARTS; ++k) {
    const int row = part_label_row(k);
    display::put_small_text(display::COLOUR_WHITE, OPEN_BRACKET_COLUMN, row, "[");
    display::put_small_text(display::COLOUR_WHITE, CLOSE_BRACKET_COLUMN, row, "]");
    display::put_small_text(display::COLOUR_WHITE, DEVICE_NAME_COLUMN, row, device_name(part_devices[k]));
  }
}

}  // namespace

void draw_main_screen() {
  display::text_cursor_off();
  display::graphics_setup();
  display::load_palette();
  display::clear_graphics(display::COLOUR_BACKGROUND);
  display::fill_panel(display::COLOUR_BLACK);
  display::draw_main_frame();
  draw_part_labels();
  draw_information_line();
  display::put_message(display::COLOUR_WHITE, song::song_info.title);
  draw_device_column();
  meters_reset();
}

void draw_level_pan_glyph(int column, int row) {
  display::grcg_color(display::COLOUR_WHITE);
  display::vram_copy(uint16_t(display::BYTES_PER_ROW * row + column), &level_pan_glyph[0][0], 2,
                     LEVEL_PAN_GLYPH_ROWS);
}

}  // namespace screens
