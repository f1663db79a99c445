#pragma once
// The file list on screen: one page of 42 entries in the right-hand panel, three
// columns of 14 rows, filled left to right, then top to bottom. An entry's text stands
// at byte column 49 + 10c, dot row 76 + 20r of its cell (column c, row r); the cursor
// box 2 dots left of and 1 row above the text.

#include <cstdint>

namespace filelist {

// The cursor box's top left corner for the cell of list index `index`.
int cell_x(uint16_t index);
int cell_y(uint16_t index);
// Where the cell's text starts: a byte column and a dot row.
int cell_text_column(uint16_t index);
int cell_text_row(uint16_t index);

// The end of file_list's page on screen (page_start + 42), and of its entries shown.
uint16_t page_end();
uint16_t visible_end();

// Clears the panel and writes the entries first to end - 1 of file_list, first being
// a page start; end 0 shows ">No file<".
void draw_page(uint16_t first, uint16_t end);

// The mark character of one cell: "*" in the entry's colour, or a blank that wipes it.
void show_mark(uint16_t index);
void clear_mark(uint16_t index);

void draw_cursor(uint16_t index);
void erase_cursor(uint16_t index);

// The title of the entry's song file in the message line; an entry that is not a
// readable file (a directory, "<UP DIR>") clears the line. The main loop calls it
// while CAPS is locked.
void preview_title(uint16_t index);

}  // namespace filelist
