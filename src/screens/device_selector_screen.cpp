// The device selector: the devices of the parts A-H, chosen by hand or taken from the
// two stored assignments, sent to MXDRV only when no device is given to two parts.
#include <algorithm>
#include <iterator>

#include "app/main_loop.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "screens/device_assignment.h"
#include "screens/now_playing.h"
#include "screens/panel_layout.h"
#include "screens/panel_screens.h"
#include "screens/part_state.h"

namespace screens {

uint8_t devices_cursor = 0;

namespace {

constexpr uint16_t WELLS = 0x0FF;  // 0-7
constexpr int WELLS_X_LEFT = 537;
constexpr int TITLE_COLUMN = 53;
constexpr int NAME_COLUMN = 68;
constexpr int NAME_BAR_BYTES = DEVICE_NAME_BAR_BYTES;
constexpr int MESSAGE_COLUMN = 53;
constexpr int MESSAGE_ROW = 320;
constexpr char OVERLAP_MESSAGE[] = "Device overlap it!!";
constexpr int OVERLAP_BAR_BYTES = 21;
constexpr char AGAIN_MESSAGE[] = "Set device once more.";
// One byte short of the text: enough to cover the overlap message before it.
constexpr int AGAIN_BAR_BYTES = 20;

// The assignment as the screen shows and edits it.
uint8_t working[FM_PARTS];
// Set while the overlap message stands.
bool overlap_shown = false;

void draw_name(int part, int colour, int bar_bytes) {
  put_field(colour, NAME_COLUMN, panel_item_row(part), device_name(working[part]), bar_bytes);
}

void draw_part(int part, int colour) {
  const char label[] = {char('A' + part), ' ', 'P', 'a', 'r', 't', '\0'};
  put_field(colour, PANEL_LABEL_COLUMN, panel_item_row(part), label);
  draw_name(part, colour, NO_BAR);
}

void draw_screen() {
  open_panel(WELLS, WELLS_X_LEFT, TITLE_COLUMN, "MXDRV Device Selector");
  for (int part = 0; part < FM_PARTS; ++part) draw_part(part, display::COLOUR_BLUE);
  draw_part(devices_cursor, display::COLOUR_CYAN);
}

// ← from 1 or 0 goes round to the last device, → from the last (or beyond) to the first.
uint8_t step_device(uint8_t device, bool up) {
  if (up) return device < device_count ? uint8_t(device + 1) : std::min<uint8_t>(1, device_count);
  return device >= 2 ? uint8_t(device - 1) : device_count;
}

void set_device(uint8_t device) {
  working[devices_cursor] = device;
  draw_name(devices_cursor, display::COLOUR_CYAN, NAME_BAR_BYTES);
}

void take_stored(const uint8_t (&stored)[FM_PARTS]) {
  std::copy(std::begin(stored), std::end(stored), working);
  for (int part = 0; part < FM_PARTS; ++part) draw_name(part, display::COLOUR_BLUE, NAME_BAR_BYTES);
  draw_name(devices_cursor, display::COLOUR_CYAN, NO_BAR);
}

// True when MXDRV took the assignment.
bool send_working() {
  if (send_devices(working) == DEVICES_OVERLAP) {
    put_field(display::COLOUR_RED, MESSAGE_COLUMN, MESSAGE_ROW, OVERLAP_MESSAGE, OVERLAP_BAR_BYTES);
    overlap_shown = true;
    return false;
  }
  apply_part_devices();
  return true;
}

}  // namespace

NextScreen device_selector_screen() {
  std::copy(std::begin(part_devices), std::end(part_devices), working);
  draw_screen();
  overlap_shown = false;
  for (;;) {
    const uint16_t key = app::polling_pass();
    if (key == 0) continue;
    if (overlap_shown) {
      put_field(display::COLOUR_CYAN, MESSAGE_COLUMN, MESSAGE_ROW, AGAIN_MESSAGE, AGAIN_BAR_BYTES);
      overlap_shown = false;
    }
    switch (display::scan_code(key)) {
      case display::KEY_UP: move_cursor(devices_cursor, FM_PARTS, false, draw_part); break;
      case display::KEY_DOWN: move_cursor(devices_cursor, FM_PARTS, true, draw_part); break;
      case display::KEY_LEFT: set_device(step_device(working[devices_cursor], false)); break;
      case display::KEY_RIGHT: set_device(step_device(working[devices_cursor], true)); break;
      case display::KEY_SPACE: set_device(0); break;
      case display::KEY_BS: take_stored(base_devices); break;
      case display::KEY_HOME_CLR: take_stored(song_devices); break;
      case display::KEY_RETURN:
        if (send_working()) return NextScreen::SCREEN_NONE;
        break;
      case display::KEY_ESC: return NextScreen::SCREEN_NONE;
      case display::KEY_F6: return NextScreen::SCREEN_CONTROLLER;
      case display::KEY_F8: return NextScreen::SCREEN_SETUP;
      default: break;
    }
  }
}

}  // namespace screens
