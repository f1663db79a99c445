// The set-up screen: the Settings record's three choices, stored only on RETURN.
#include "app/main_loop.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "screens/panel_layout.h"
#include "screens/panel_screens.h"
#include "screens/settings.h"

namespace screens {

uint8_t setup_cursor = 0;

namespace {

constexpr uint16_t WELLS = 0x007;  // 0-2
constexpr int WELLS_X_LEFT = 545;
constexpr int TITLE_COLUMN = 51;
constexpr int VALUE_COLUMN = 69;
constexpr int VALUE_BAR_BYTES = 6;  // "Random"

constexpr int ITEM_AUTO_PLAY = 0;
constexpr int ITEM_LOOP = 1;
constexpr int ITEM_FILE_SORT = 2;

constexpr const char* LABELS[SETUP_ITEMS] = {"Auto play mode", "Loop", "File sort"};

constexpr uint8_t LOOP_TOP = 127;
// File sort is held as FFh (on) or FEh (off), so that it is shown as "ON" or "OFF".
constexpr uint8_t FILE_SORT_SHOWN = 0xFE;
constexpr uint8_t FILE_SORT_ON = 0xFF;

// The values under edit, indexed by item. setup_screen fills them from settings at each entry and
// only store copies them back, so leaving by ESC, f·6 or f·7 drops the changes.
uint8_t working[SETUP_ITEMS];

// Auto play is shown as a word of its own; the other items go through format_value, which fills
// digits only for them.
void draw_value(int item, int colour, int bar_bytes) {
  char digits[VALUE_TEXT_BYTES];
  const char* text = digits;
  if (item == ITEM_AUTO_PLAY) {
    text = working[item] != 0 ? "Random" : "Select";
  } else {
    format_value(working[item], digits);
  }
  put_field(colour, VALUE_COLUMN, panel_item_row(item), text, bar_bytes);
}

void draw_item(int item, int colour) {
  put_field(colour, PANEL_LABEL_COLUMN, panel_item_row(item), LABELS[item]);
  // The same text is drawn again in another colour, so there is no old text to erase and no bar is
  // needed.
  draw_value(item, colour, NO_BAR);
}

void draw_screen() {
  open_panel(WELLS, WELLS_X_LEFT, TITLE_COLUMN, "HERVO system construction");
  for (int item = 0; item < SETUP_ITEMS; ++item) draw_item(item, display::COLOUR_BLUE);
  draw_item(setup_cursor, display::COLOUR_CYAN);
}

void change_value(bool up) {
  uint8_t& value = working[setup_cursor];
  switch (setup_cursor) {
    // Swaps 0 and FFh, shown as "Select" and "Random"; left and right do the same here, as they do
    // for the file sort.
    case ITEM_AUTO_PLAY: value ^= 0xFF; break;
    case ITEM_LOOP:
      // The loop count wraps at both ends: up from 127 gives 0, down from 0 gives 127.
      if (up) {
        value = value >= LOOP_TOP ? 0 : uint8_t(value + 1);
      } else {
        value = value == 0 ? LOOP_TOP : uint8_t(value - 1);
      }
      break;
    // FEh and FFh differ in bit 0 alone, so flipping it switches between "OFF" and "ON".
    case ITEM_FILE_SORT: value ^= 1; break;
    default: break;
  }
  // The new text may be shorter than the old one, as "ON" is after "OFF", so the bar has to erase
  // what stood there.
  draw_value(setup_cursor, display::COLOUR_CYAN, VALUE_BAR_BYTES);
}

void store() {
  settings.random_play = working[ITEM_AUTO_PLAY];
  settings.loop_count = working[ITEM_LOOP];
  // FEh serves the display only; a sort that is off goes back into settings as 0.
  settings.file_sort = working[ITEM_FILE_SORT] == FILE_SORT_ON ? FILE_SORT_ON : 0;
}

}  // namespace

NextScreen setup_screen() {
  working[ITEM_AUTO_PLAY] = settings.random_play;
  working[ITEM_LOOP] = settings.loop_count;
  // 0 becomes FEh and FFh stays FFh. Without this, a sort that is off would be shown as "000",
  // since format_value writes values below 128 as digits.
  working[ITEM_FILE_SORT] = uint8_t(settings.file_sort | FILE_SORT_SHOWN);
  draw_screen();
  for (;;) {
    const uint16_t key = app::polling_pass();
    if (key == 0) continue;
    switch (display::scan_code(key)) {
      case display::KEY_UP: move_cursor(setup_cursor, SETUP_ITEMS, false, draw_item); break;
      case display::KEY_DOWN: move_cursor(setup_cursor, SETUP_ITEMS, true, draw_item); break;
      case display::KEY_LEFT: change_value(false); break;
      case display::KEY_RIGHT: change_value(true); break;
      case display::KEY_RETURN: store(); return NextScreen::SCREEN_NONE;
      case display::KEY_ESC: return NextScreen::SCREEN_NONE;
      case display::KEY_F6: return NextScreen::SCREEN_CONTROLLER;
      case display::KEY_F7: return NextScreen::SCREEN_DEVICES;
      default: break;
    }
  }
}

}  // namespace screens
