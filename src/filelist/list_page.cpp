/*
 * Draws one page of file_list into the panel and keeps the marks and the cursor box on it.
 * Positions all come from the list index: cell_text_column and cell_text_row reduce it to a cell
 * of its page, and the box corners are derived from those. Text, marks and cursor therefore line
 * up without any stored coordinates. The drawing functions read file_list but never change it, so
 * callers update it themselves.
 */
#include "filelist/list_page.h"

#include <algorithm>
#include <cstring>

#include "display/frames.h"
#include "display/graphics.h"
#include "display/sjis.h"
#include "display/text.h"
#include "filelist/file_list.h"
#include "song/read_title.h"

namespace filelist {
namespace {

constexpr int COLUMNS = 3;
constexpr int FIRST_TEXT_COLUMN = 49;
constexpr int CELL_WIDTH_BYTES = 10;
constexpr int FIRST_TEXT_ROW = 76;
constexpr int CELL_HEIGHT_ROWS = 20;
constexpr int SCREEN_COLUMNS = 80;

constexpr int MDX_COLOUR = display::COLOUR_LIGHT;
constexpr int KDD_COLOUR = display::COLOUR_BLUE;
constexpr int DIRECTORY_COLOUR = display::COLOUR_YELLOW;
constexpr int CURSOR_COLOUR = display::COLOUR_GREEN;
constexpr int TITLE_COLOUR = display::COLOUR_WHITE;

constexpr const char* EMPTY_LIST_TEXT = ">No file<";

int entry_colour(const FileEntry& entry) {
  // The mask leaves MARKED out, so a marked song (flags 0108h) still matches KIND_MDX. The parent
  // entry shares the directories' colour.
  switch (entry.flags & KIND_MASK) {
    case KIND_MDX: return MDX_COLOUR;
    case KIND_KDD: return KDD_COLOUR;
    default: return DIRECTORY_COLOUR;
  }
}

// A song shows its mark and its name without the extension; a directory ">" and its
// whole name, dots and all; the parent entry its own name.
void entry_text(const FileEntry& entry, char* text) {
  if (entry.flags & KIND_SONG) {
    text[0] = (entry.flags & MARKED) ? '*' : ' ';
    // Without a dot, strcspn returns the whole length, so such a name is kept entire. A marked
    // "SONG.MDX" becomes "*SONG", an unmarked one " SONG".
    const size_t base = std::strcspn(entry.name, ".");
    std::memcpy(text + 1, entry.name, base);
    text[1 + base] = 0;
  } else if ((entry.flags & KIND_MASK) == KIND_DIR) {
    text[0] = '>';
    std::strcpy(text + 1, entry.name);
  } else {
    std::strcpy(text, entry.name);
  }
}

// put_text runs on into the next dot row past byte column 79: cut the text at the last
// whole character that still ends there.
void cut_at_screen_edge(char* text, int column) {
  // In the third column the text starts at byte 69, which leaves 11 bytes: ">" and ten bytes of a
  // directory's name.
  const int room = SCREEN_COLUMNS - column;
  int i = 0;
  while (text[i]) {
    // A lead byte standing last before the NUL counts as one byte, so the scan can't step over the
    // end of the text.
    const int bytes = display::is_sjis_lead(uint8_t(text[i])) && text[i + 1] ? 2 : 1;
    if (i + bytes > room) break;
    i += bytes;
  }
  text[i] = 0;
}

}  // namespace

// Index 47 is place 5 on its page: column 2, row 1, so its text starts at byte column 69 and dot
// row 96.
int cell_text_column(uint16_t index) { return FIRST_TEXT_COLUMN + CELL_WIDTH_BYTES * (index % PAGE_ENTRIES % COLUMNS); }
int cell_text_row(uint16_t index) { return FIRST_TEXT_ROW + CELL_HEIGHT_ROWS * (index % PAGE_ENTRIES / COLUMNS); }

int cell_x(uint16_t index) { return 8 * cell_text_column(index) - 2; }
int cell_y(uint16_t index) { return cell_text_row(index) - 1; }

uint16_t page_end() { return uint16_t(file_list.page_start + PAGE_ENTRIES); }
uint16_t visible_end() { return std::min(page_end(), file_list.count); }

void draw_page(uint16_t first, uint16_t end) {
  display::fill_panel(display::COLOUR_BLACK);
  if (end == 0) {
    display::put_text(DIRECTORY_COLOUR, FIRST_TEXT_COLUMN, FIRST_TEXT_ROW, EMPTY_LIST_TEXT);
    return;
  }
  // The last possible page starts at 1008 and would run to 1050, past the array's 1,025 entries.
  // This limit is the array's size, not the count, so the caller has to keep end within the filled
  // entries.
  end = std::min(end, FILE_LIST_ENTRIES);
  for (uint16_t index = first; index < end; ++index) {
    const FileEntry& entry = file_list.entries[index];
    char text[sizeof entry.name + 1];
    entry_text(entry, text);
    cut_at_screen_edge(text, cell_text_column(index));
    display::put_text(entry_colour(entry), cell_text_column(index), cell_text_row(index), text);
  }
}

void show_mark(uint16_t index) {
  const bool kdd = (file_list.entries[index].flags & KIND_MASK) == KIND_KDD;
  display::put_text(kdd ? KDD_COLOUR : MDX_COLOUR, cell_text_column(index), cell_text_row(index), "*");
}

void clear_mark(uint16_t index) {
  display::put_text(MDX_COLOUR, cell_text_column(index), cell_text_row(index), " ", display::COLOUR_BLACK, 1);
}

void draw_cursor(uint16_t index) { display::draw_cursor_box(cell_x(index), cell_y(index), CURSOR_COLOUR); }
// Paints over the box in black, so it has to be given the index the box was drawn at, before the
// cursor moves on.
void erase_cursor(uint16_t index) { display::draw_cursor_box(cell_x(index), cell_y(index), display::COLOUR_BLACK); }

void preview_title(uint16_t index) {
  char title[song::TITLE_BYTES + 1];
  song::read_title(file_list.entries[index].name, title);
  display::put_message(TITLE_COLOUR, title);
}

}  // namespace filelist
