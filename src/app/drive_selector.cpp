// The drive selector of the L key: the 26 drive letters in the cells of the list panel
// and a cursor box over them. It does not ask DOS which drives exist.
#include "app/main_loop.h"
#include "app/navigation.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "display/text.h"
#include "filelist/list_page.h"
#include "runtime/dos.h"
#include "screens/now_playing.h"

namespace app {
namespace {

constexpr int DRIVES = 26;
constexpr int COLUMNS = 3;
constexpr int LAST_ROW_START = 21;  // the cell of V:, first of the ninth row
constexpr int LABEL_COLOUR = display::COLOUR_LIGHT;

void draw_labels() {
  display::fill_panel(display::COLOUR_BLACK);
  for (int drive = 0; drive < DRIVES; ++drive) {
    const char label[] = {char('A' + drive), ':', '\0'};
    display::put_text(LABEL_COLOUR, filelist::cell_text_column(uint16_t(drive)), filelist::cell_text_row(uint16_t(drive)),
                      label);
  }
}

// The arrows wrap around: from the first row up to the lowest cell of the column, from
// the last cells down to the top of the column, and from either end to the other.
int moved(int drive, uint8_t scan) {
  switch (scan) {
    case display::KEY_UP: {
      if (drive >= COLUMNS) return drive - COLUMNS;
      int lowest = drive % COLUMNS + LAST_ROW_START;
      return lowest + COLUMNS < DRIVES ? lowest + COLUMNS : lowest;
    }
    case display::KEY_LEFT: return drive > 0 ? drive - 1 : DRIVES - 1;
    case display::KEY_RIGHT: return drive < DRIVES - 1 ? drive + 1 : 0;
    case display::KEY_DOWN: return drive < DRIVES - COLUMNS ? drive + COLUMNS : drive % COLUMNS;
    default: return drive;
  }
}

bool is_arrow(uint8_t scan) { return scan >= display::KEY_UP && scan <= display::KEY_DOWN; }

}  // namespace

int select_drive() {
  draw_labels();
  int drive = runtime::dos::current_drive();
  filelist::draw_cursor(uint16_t(drive));
  for (;;) {
    uint16_t key = polling_pass();
    if (key == 0) continue;
    uint8_t scan = display::scan_code(key);
    if (scan == display::KEY_ESC) return NO_DRIVE;
    if (scan == display::KEY_RETURN) return drive;
    if (!is_arrow(scan)) continue;
    filelist::erase_cursor(uint16_t(drive));
    drive = moved(drive, scan);
    filelist::draw_cursor(uint16_t(drive));
  }
}

void choose_drive() {
  int drive = select_drive();
  if (drive == NO_DRIVE) {
    redraw_list();
  } else {
    change_drive(uint8_t(drive));
  }
}

}  // namespace app
