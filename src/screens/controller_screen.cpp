// The controller screen: eight settings of ZINDO, of the sample conversion and of
// MXDRV. ZINDO's volume and switches act at every key press and are given back when the
// user leaves without RETURN; the others act only on RETURN.
#include <algorithm>
#include <iterator>

#include "app/main_loop.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "screens/panel_layout.h"
#include "screens/panel_screens.h"
#include "screens/settings.h"

namespace screens {

uint8_t controller_cursor = 0;

namespace {

constexpr uint16_t WELLS = 0x1BF;  // 0-5, 7, 8
constexpr int WELLS_X_LEFT = 571;
constexpr int TITLE_COLUMN = 52;
constexpr int VALUE_COLUMN = 72;
constexpr int VALUE_BAR_BYTES = 3;

constexpr int ITEM_VOLUME = 0;
constexpr int ITEM_VOLUME_CONTROL = 1;
constexpr int ITEM_MULTI_CHANNEL = 2;
constexpr int ITEM_EFFECT_FEEDBACK = 3;
constexpr int ITEM_EFFECT_DELAY = 4;
constexpr int ITEM_PCM16 = 5;
constexpr int ITEM_FADER_SPEED = 6;
constexpr int ITEM_SSG_VOLUME = 7;

struct Item {
  const char* label;
  int row;
};
// Fader speed and SSG volume stand in wells 7 and 8, the SSG volume's text two rows
// above the inside of its well.
constexpr Item ITEMS[CONTROLLER_ITEMS] = {
    {"OPNA/PCM volume", 128}, {"Volume control", 152}, {"Multi channel", 176}, {"Effect F/B", 200},
    {"Effect delay", 224},    {"16bit PCM mode", 248}, {"Fader speed", 296},   {"SSG volume", 318},
};

// A switch is held as its driver bit OR FEh, so that it is shown as "ON" or "OFF".
constexpr uint8_t SWITCH_BITS = 0xFE;
// The 16-bit sample mode: every sample 16-bit, none, or the first 1-95.
constexpr uint8_t PCM16_ALL = 0xFF;
constexpr uint8_t PCM16_NONE = 0xFE;
constexpr uint8_t PCM16_COUNT_TOP = 95;
constexpr uint8_t PCM16_COUNTS = 0x80;  // at or below: a count

// The volume item runs DH up from 0 to 15 with DL at 15, then DL down to 0.
constexpr uint8_t VOLUME_STEP_TOP = 15;
constexpr uint8_t VOLUME_TOP = 30;
constexpr uint8_t SETTING_TOP = 127;
constexpr uint8_t FADER_SPEED_BITS = 0x7F;

uint8_t entry_values[CONTROLLER_ITEMS];
uint8_t working_values[CONTROLLER_ITEMS];

drivers::PcmPair volume_pair(uint8_t value) {
  if (value <= VOLUME_STEP_TOP) return {value, VOLUME_STEP_TOP};
  return {VOLUME_STEP_TOP, uint8_t(VOLUME_TOP - std::min(value, VOLUME_TOP))};
}

drivers::PcmPair switch_pair(const uint8_t (&values)[CONTROLLER_ITEMS]) {
  return {uint8_t(values[ITEM_VOLUME_CONTROL] & 1), uint8_t(values[ITEM_MULTI_CHANNEL] & 1)};
}

// In the order ZINDO is asked, then the sample mode, then MXDRV's work area.
void read_entry_values() {
  const drivers::PcmPair volume = drivers::pcm_get_volume();
  entry_values[ITEM_VOLUME] = uint8_t(volume.high + VOLUME_STEP_TOP - volume.low);
  const drivers::PcmPair switches = drivers::pcm_get_switches();
  entry_values[ITEM_VOLUME_CONTROL] = uint8_t(switches.high | SWITCH_BITS);
  entry_values[ITEM_MULTI_CHANNEL] = uint8_t(switches.low | SWITCH_BITS);
  const drivers::PcmPair effect = drivers::pcm_get_effect();
  entry_values[ITEM_EFFECT_FEEDBACK] = effect.high;
  entry_values[ITEM_EFFECT_DELAY] = effect.low;
  if (pcm16_count != 0) {
    entry_values[ITEM_PCM16] = pcm16_count;
  } else {
    entry_values[ITEM_PCM16] = pcm16_limited ? PCM16_NONE : PCM16_ALL;
  }
  entry_values[ITEM_FADER_SPEED] = uint8_t(drivers::mxdrv_work_byte(drivers::MXDRV_WORK_FADER_SPEED) & FADER_SPEED_BITS);
  entry_values[ITEM_SSG_VOLUME] =
      uint8_t(SETTING_TOP - drivers::mxdrv_work_byte(drivers::MXDRV_WORK_SSG_ATTENUATION));
  std::copy(std::begin(entry_values), std::end(entry_values), working_values);
}

void draw_value(int item, int colour, int bar_bytes) {
  char text[VALUE_TEXT_BYTES];
  format_value(working_values[item], text);
  put_field(colour, VALUE_COLUMN, ITEMS[item].row, text, bar_bytes);
}

void draw_item_with_bar(int item, int colour, int bar_bytes) {
  put_field(colour, PANEL_LABEL_COLUMN, ITEMS[item].row, ITEMS[item].label, bar_bytes);
  draw_value(item, colour, bar_bytes);
}

void draw_item(int item, int colour) { draw_item_with_bar(item, colour, NO_BAR); }

void draw_screen() {
  open_panel(WELLS, WELLS_X_LEFT, TITLE_COLUMN, "ZINDO / MXDRV Controler");
  for (int item = 0; item < CONTROLLER_ITEMS; ++item) draw_item(item, display::COLOUR_BLUE);
  draw_item(controller_cursor, display::COLOUR_CYAN);
}

// One step within 0 to `top`; a value that a driver reported above `top` only comes
// down.
uint8_t step_within(uint8_t value, bool up, uint8_t top) {
  if (up) return value >= top ? value : uint8_t(value + 1);
  return value == 0 ? value : uint8_t(value - 1);
}

// OFF, 1, 2, ..., 95, ON, OFF, ... forwards; backwards the other way.
uint8_t step_pcm16(uint8_t value, bool up) {
  if (up) {
    if (value == PCM16_ALL) return PCM16_NONE;
    if (value == PCM16_NONE) return 1;
    return value >= PCM16_COUNT_TOP ? PCM16_ALL : uint8_t(value + 1);
  }
  if (value == PCM16_ALL) return PCM16_COUNT_TOP;
  if (value == PCM16_NONE) return PCM16_ALL;
  return value <= 1 ? PCM16_NONE : uint8_t(value - 1);
}

void change_value(bool up) {
  const int item = controller_cursor;
  uint8_t& value = working_values[item];
  switch (item) {
    case ITEM_VOLUME: {
      const uint8_t stepped = step_within(value, up, VOLUME_TOP);
      if (stepped != value) {
        value = stepped;
        drivers::pcm_set_volume(volume_pair(value));
      }
      break;
    }
    case ITEM_VOLUME_CONTROL:
    case ITEM_MULTI_CHANNEL:
      value ^= 1;
      drivers::pcm_set_switches(switch_pair(working_values));
      break;
    case ITEM_EFFECT_FEEDBACK:
    case ITEM_EFFECT_DELAY: break;
    case ITEM_PCM16: value = step_pcm16(value, up); break;
    case ITEM_FADER_SPEED:
    case ITEM_SSG_VOLUME: value = step_within(value, up, SETTING_TOP); break;
    default: break;
  }
  draw_value(item, display::COLOUR_CYAN, VALUE_BAR_BYTES);
}

// ZINDO holds again what it held when the screen opened.
void give_back_zindo() {
  drivers::pcm_set_volume(volume_pair(entry_values[ITEM_VOLUME]));
  drivers::pcm_set_switches(switch_pair(entry_values));
}

void back_to_entry_values() {
  std::copy(std::begin(entry_values), std::end(entry_values), working_values);
  give_back_zindo();
  for (int item = 0; item < CONTROLLER_ITEMS; ++item) draw_item_with_bar(item, display::COLOUR_BLUE, VALUE_BAR_BYTES);
  draw_item(controller_cursor, display::COLOUR_CYAN);
}

// The settings that act only now; ZINDO's already hold.
void keep() {
  const uint8_t mode = working_values[ITEM_PCM16];
  if (mode > PCM16_COUNTS) {
    pcm16_limited = mode != PCM16_ALL;
    pcm16_count = 0;
  } else {
    pcm16_limited = true;
    pcm16_count = mode;
  }
  drivers::mxdrv_set_work_word(drivers::MXDRV_WORK_FADER_SPEED, working_values[ITEM_FADER_SPEED]);
  drivers::mxdrv_set_work_byte(drivers::MXDRV_WORK_SSG_ATTENUATION,
                               uint8_t(SETTING_TOP - working_values[ITEM_SSG_VOLUME]));
}

}  // namespace

NextScreen controller_screen() {
  read_entry_values();
  draw_screen();
  for (;;) {
    const uint16_t key = app::polling_pass();
    if (key == 0) continue;
    switch (display::scan_code(key)) {
      case display::KEY_UP: move_cursor(controller_cursor, CONTROLLER_ITEMS, false, draw_item); break;
      case display::KEY_DOWN: move_cursor(controller_cursor, CONTROLLER_ITEMS, true, draw_item); break;
      case display::KEY_LEFT: change_value(false); break;
      case display::KEY_RIGHT: change_value(true); break;
      case display::KEY_HOME_CLR: back_to_entry_values(); break;
      case display::KEY_RETURN: keep(); return NextScreen::SCREEN_NONE;
      case display::KEY_ESC: give_back_zindo(); return NextScreen::SCREEN_NONE;
      case display::KEY_F7: give_back_zindo(); return NextScreen::SCREEN_DEVICES;
      case display::KEY_F8: give_back_zindo(); return NextScreen::SCREEN_SETUP;
      default: break;
    }
  }
}

}  // namespace screens
