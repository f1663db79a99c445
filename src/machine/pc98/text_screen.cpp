/*
 * Keeps the text screen's cells in emulated memory, and draws, clears, scrolls and reads them back
 * there. Cell changes go through write_cell, which puts a code word and an attribute byte at the
 * same offset in two areas. The shown flag in DOS's work area sets the console's last row, and
 * with it the limits for scrolling and cursor moves. row_text reverses the cell coding to give
 * state_json readable rows.
 */
#include "machine/pc98/text_screen.h"

#include <array>
#include <string_view>

#include "machine/core/bios_area.h"
#include "machine/core/sjis.h"

namespace machine::pc98 {
namespace {

constexpr int CELLS = TEXT_COLUMNS * TEXT_ROWS;
constexpr uint8_t SPACE = 0x20;

// What MS-DOS puts on f.1-f.10 at start: ten 6-cell labels in reverse video, 7 cells
// apart, the second five after a wider gap.
constexpr std::array<std::string_view, 10> FUNCTION_KEY_LABELS = {
    " C1   ", " CU   ", " CA   ", " S1   ", " SU   ", " VOID ", " NWL  ", " INS  ", " REP  ", " ^Z   "};
constexpr int FUNCTION_KEY_LABEL_WIDTH = 6;
constexpr int FUNCTION_KEY_SPACING = 7;
constexpr int FUNCTION_KEY_SECOND_GROUP = 41;

// A nonzero high byte means a double-byte character, and bit 7 its right half: 2110h is a left
// half, 2190h and 0041h are not.
bool is_double_left(uint16_t code) { return (code >> 8) != 0 && !(code & 0x80); }

}  // namespace

TextScreen::TextScreen(Memory& memory) : memory_(memory) {
  clear_cells(0, CELLS);
  *memory_.ram(DOS_TEXT_ATTRIBUTE) = ATTRIBUTE_NORMAL;
  *memory_.ram(DOS_CURSOR_COLUMN) = 0;
  *memory_.ram(DOS_CURSOR_ROW) = 0;
  // Comes after the cursor bytes are set, since it reads the position and may scroll for it.
  set_function_keys_shown(true);
}

uint16_t TextScreen::code(int row, int column) const {
  const uint8_t* at = memory_.ram(TEXT_CODES + uint32_t(row * TEXT_COLUMNS + column) * 2);
  return uint16_t(at[0] | (at[1] << 8));
}

uint8_t TextScreen::attribute(int row, int column) const {
  return *memory_.ram(TEXT_ATTRIBUTES + uint32_t(row * TEXT_COLUMNS + column) * 2);
}

void TextScreen::write_cell(int row, int column, uint16_t code, uint8_t attribute) {
  uint32_t offset = uint32_t(row * TEXT_COLUMNS + column) * 2;
  uint8_t* at = memory_.ram(TEXT_CODES + offset);
  at[0] = uint8_t(code);
  at[1] = uint8_t(code >> 8);
  *memory_.ram(TEXT_ATTRIBUTES + offset) = attribute;
}

// end_cell is exclusive, and cells get the normal attribute, not the console's current one.
void TextScreen::clear_cells(int first_cell, int end_cell) {
  for (int cell = first_cell; cell < end_cell; ++cell)
    write_cell(cell / TEXT_COLUMNS, cell % TEXT_COLUMNS, SPACE, ATTRIBUTE_NORMAL);
}

void TextScreen::scroll_up(int last_row) {
  // Going from the top down, each row is read before it is overwritten. Rows below last_row stay
  // put, which keeps the function-key line in place.
  for (int row = 0; row < last_row; ++row)
    for (int column = 0; column < TEXT_COLUMNS; ++column)
      write_cell(row, column, code(row + 1, column), attribute(row + 1, column));
  clear_cells(last_row * TEXT_COLUMNS, (last_row + 1) * TEXT_COLUMNS);
}

int TextScreen::last_console_row() const { return function_keys_shown() ? FUNCTION_KEY_ROW - 1 : TEXT_ROWS - 1; }

bool TextScreen::function_keys_shown() const { return *memory_.ram(DOS_FUNCTION_ROW_SHOWN) != 0; }

void TextScreen::set_function_keys_shown(bool on) {
  if (on) {
    // The line takes the bottom row; a console standing there moves up with the text.
    Position at = position();
    // The position was read before the flag is set; afterwards position() would report row 24 as
    // 23 and the bottom line of text would be lost unscrolled.
    if (at.row >= FUNCTION_KEY_ROW) {
      scroll_up(FUNCTION_KEY_ROW);
      at.row = FUNCTION_KEY_ROW - 1;
    }
    *memory_.ram(DOS_FUNCTION_ROW_SHOWN) = 1;
    draw_function_keys();
    move_to(at);
  } else if (function_keys_shown()) {
    // Once hidden, the row is the console's: hiding again leaves its text alone.
    *memory_.ram(DOS_FUNCTION_ROW_SHOWN) = 0;
    clear_cells(FUNCTION_KEY_ROW * TEXT_COLUMNS, CELLS);
  }
}

void TextScreen::draw_function_keys() {
  clear_cells(FUNCTION_KEY_ROW * TEXT_COLUMNS, CELLS);
  for (size_t key = 0; key < FUNCTION_KEY_LABELS.size(); ++key) {
    int column = int(key) * FUNCTION_KEY_SPACING;
    // Labels 0 to 4 start at columns 0 to 28, and 5 to 9 at 41 to 69: key 6 is at 41 + 7 = 48.
    if (key >= 5) column = FUNCTION_KEY_SECOND_GROUP + int(key - 5) * FUNCTION_KEY_SPACING;
    for (int i = 0; i < FUNCTION_KEY_LABEL_WIDTH; ++i)
      write_cell(FUNCTION_KEY_ROW, column + i, uint8_t(FUNCTION_KEY_LABELS[key][size_t(i)]),
                 ATTRIBUTE_NORMAL | ATTRIBUTE_REVERSE);
  }
}

void TextScreen::set_cursor_address(uint16_t byte_offset) {
  int cell = byte_offset / 2;
  // Moves only the displayed cursor; the console's position in DOS's work area stays, and its next
  // move_to overrides this.
  if (cell < CELLS) cursor_cell_ = cell;
}

std::string TextScreen::row_text(int row) const {
  // Built as Shift-JIS one cell at a time; FFh is no character in CP932 and decodes as
  // U+FFFD, which keeps a graphic-symbol code from pairing with the next cell.
  std::string sjis;
  for (int column = 0; column < TEXT_COLUMNS; ++column) {
    uint16_t cell = code(row, column);
    if (!(attribute(row, column) & 0x01)) {
      sjis += ' ';
    } else if (cell >> 8) {
      // The column test keeps the last cell from pairing with the next row. Half a pair, left when
      // something overwrites the other half, reads as a space.
      bool has_right = column + 1 < TEXT_COLUMNS && code(row, column + 1) == (cell | 0x80);
      if (is_double_left(cell) && has_right) {
        // Undoes put_double's coding: 2110h becomes 3021h.
        uint16_t s = jis_to_sjis(uint16_t(((cell & 0xFF) + 0x20) << 8 | cell >> 8));
        sjis += char(s >> 8);
        sjis += char(s & 0xFF);
        ++column;
      } else {
        sjis += ' ';
      }
    } else if (cell < 0x20 || cell == 0x7F) {
      sjis += ' ';
    } else if (cell < 0x80 || (cell >= 0xA1 && cell <= 0xDF)) {
      sjis += char(cell);
    } else {
      sjis += '\xFF';
    }
  }
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  sjis.erase(sjis.find_last_not_of(' ') + 1);
  return sjis_to_utf8(sjis);
}

nlohmann::json TextScreen::state_json() const {
  nlohmann::json rows = nlohmann::json::array();
  for (int row = 0; row < TEXT_ROWS; ++row) rows.push_back(row_text(row));
  Position at = cursor();
  return {{"rows", rows},
          {"cursor", {at.column + 1, at.row + 1}},
          {"cursor_visible", cursor_visible_},
          {"function_keys_shown", function_keys_shown()}};
}

}  // namespace machine::pc98
