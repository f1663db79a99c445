/*
 * Opens the panel screens one after another and gives them their common drawing and cursor
 * helpers. Each screen returns its successor, which run_screens feeds back into open_screen until
 * SCREEN_NONE comes. open_panel has to come before a screen's own texts, as it fills the whole
 * panel first. move_cursor redraws just the two items concerned, through the draw_item the screen
 * passes in.
 */
#include "screens/panel_screens.h"

#include "app/main_loop.h"
#include "display/frames.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "display/text.h"
#include "screens/now_playing.h"
#include "screens/panel_layout.h"

namespace screens {

namespace {

constexpr uint8_t VALUE_ON = 0xFF;
constexpr uint8_t DIGITS_LIMIT = 128;

NextScreen open_screen(NextScreen screen) {
  switch (screen) {
    case NextScreen::SCREEN_CONTROLLER: return controller_screen();
    case NextScreen::SCREEN_DEVICES: return device_selector_screen();
    case NextScreen::SCREEN_SETUP: return setup_screen();
    case NextScreen::SCREEN_NONE: break;
  }
  // SCREEN_NONE ends up here, and so would a value outside the enumeration; either one ends the
  // loop in run_screens.
  return NextScreen::SCREEN_NONE;
}

}  // namespace

void run_screens(NextScreen first) {
  // Each screen has ended before the next one opens.
  for (NextScreen screen = first; screen != NextScreen::SCREEN_NONE;) screen = open_screen(screen);
}

void format_value(uint8_t value, char (&text)[VALUE_TEXT_BYTES]) {
  if (value < DIGITS_LIMIT) {
    // Leading zeros are kept: 127 gives 127 / 100 = 1, 12 % 10 = 2 and 127 % 10 = 7, and 5 gives
    // "005".
    text[0] = char('0' + value / 100);
    text[1] = char('0' + value / 10 % 10);
    text[2] = char('0' + value % 10);
    text[3] = '\0';
  } else if (value == VALUE_ON) {
    text[0] = 'O', text[1] = 'N', text[2] = '\0';
  } else {
    text[0] = 'O', text[1] = 'F', text[2] = 'F', text[3] = '\0';
  }
}

void open_panel(uint16_t wells, int x_left, int title_column, const char* title) {
  display::fill_panel(display::COLOUR_BACKGROUND);
  display::draw_panel_frame(wells, x_left);
  display::put_text(display::COLOUR_GREEN, title_column, PANEL_TITLE_ROW, title);
}

void put_field(int colour, int column, int row, const char* text, int bar_bytes) {
  display::put_text(colour, column, row, text, bar_bytes == NO_BAR ? display::NO_BACKGROUND : display::COLOUR_BACKGROUND,
                    bar_bytes);
}

void move_cursor(uint8_t& cursor, int count, bool down, void (*draw_item)(int item, int colour)) {
  draw_item(cursor, display::COLOUR_BLUE);
  // With a count of 3, down runs 0, 1, 2, 0. The count must be at least 1: with 0, going up from
  // item 0 would store 255.
  if (down) {
    cursor = uint8_t(cursor + 1 == count ? 0 : cursor + 1);
  } else {
    cursor = uint8_t(cursor == 0 ? count - 1 : cursor - 1);
  }
  draw_item(cursor, display::COLOUR_CYAN);
}

}  // namespace screens
