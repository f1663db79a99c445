// The console's byte stream: characters, control codes and escape sequences.
#include <algorithm>
#include <vector>

#include "machine/core/bios_area.h"
#include "machine/core/sjis.h"
#include "machine/pc98/text_screen.h"

namespace machine::pc98 {
namespace {

// Turns the bytes given to put_char into cell writes and cursor moves. parse_ picks the path: an
// escape sequence gathers in sequence_ until its final byte runs it, and other bytes go to
// handle_text, where a Shift-JIS lead byte waits in lead_ for its trail. The position and the
// attribute live in emulated memory and are read afresh for each step, so a program's own writes
// there take effect. Moves end in move_to, which clamps them.
constexpr uint8_t BEL = 0x07;
constexpr uint8_t BS = 0x08;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t ESC = 0x1B;
constexpr int TAB_WIDTH = 8;
// Longer parameter strings than any known sequence has: the sequence is read to its
// end and dropped.
constexpr size_t MAX_SEQUENCE_BYTES = 16;

// ANSI colour number (bit 0 red, 1 green, 2 blue) -> attribute bits 5-7 (blue, red, green).
uint8_t colour_bits(int ansi) {
  // Red and green trade places with blue between the two layouts: 3 (red and green) gives C0h, 4
  // (blue) gives 20h.
  return uint8_t(((ansi & 1) ? 0x40 : 0) | ((ansi & 2) ? 0x80 : 0) | ((ansi & 4) ? 0x20 : 0));
}

// "r;c" -> {r, c}; an empty field is -1.
std::vector<int> numbers(const std::string& parameters) {
  // Starting with one open field means the result is never empty, so callers may read [0]
  // unchecked. An empty string gives {-1} and "5;" gives {5, -1}.
  std::vector<int> out{-1};
  for (char c : parameters) {
    if (c == ';') {
      out.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& n = out.back();
      // The cap keeps a long run of digits from overflowing int, and leaves room for adding the
      // result to a row or column.
      n = std::min((n < 0 ? 0 : n) * 10 + (c - '0'), 9999);
    }
  }
  return out;
}

int or_default(int n, int fallback) { return n < 0 ? fallback : n; }

}  // namespace

TextScreen::Position TextScreen::position() const {
  // A program may have stored any byte here, so the values are limited before they are used to
  // address a cell: column 200 reads as 79.
  return {std::min<int>(*memory_.ram(DOS_CURSOR_COLUMN), TEXT_COLUMNS - 1),
          std::min<int>(*memory_.ram(DOS_CURSOR_ROW), last_console_row())};
}

// Callers may pass positions off the screen and rely on the clamp, as BS does with column -1. The
// displayed cursor follows: row 2, column 5 is cell 165.
void TextScreen::move_to(Position at) {
  at.column = std::clamp(at.column, 0, TEXT_COLUMNS - 1);
  at.row = std::clamp(at.row, 0, last_console_row());
  *memory_.ram(DOS_CURSOR_COLUMN) = uint8_t(at.column);
  *memory_.ram(DOS_CURSOR_ROW) = uint8_t(at.row);
  cursor_cell_ = at.row * TEXT_COLUMNS + at.column;
}

uint8_t TextScreen::text_attribute() const { return *memory_.ram(DOS_TEXT_ATTRIBUTE); }

void TextScreen::put_char(uint8_t c) {
  switch (parse_) {
    case Parse::ESCAPE:
      // Back to plain text first, so a byte other than '[' ends the escape; apart from '*' it is
      // swallowed.
      parse_ = Parse::TEXT;
      if (c == '[') {
        parse_ = Parse::SEQUENCE;
        sequence_.clear();
      } else if (c == '*') {
        clear_console();
      }
      return;
    case Parse::SEQUENCE:
      if (c >= 0x30 && c <= 0x3F) {
        // Lets in one byte more than the limit: a length of 17 marks the sequence as too long, and
        // the test at the final byte then drops it.
        if (sequence_.size() <= MAX_SEQUENCE_BYTES) sequence_ += char(c);
        return;
      }
      parse_ = Parse::TEXT;
      if (c >= 0x40 && c <= 0x7E) {
        if (sequence_.size() <= MAX_SEQUENCE_BYTES) run_sequence(c);
        return;
      }
      // Not a sequence after all: the byte is ordinary input again.
      break;
    case Parse::TEXT:
      break;
  }
  // A byte that broke off a sequence also lands here: after ESC [ 5, a CR still returns to column
  // 0 and the 5 is forgotten.
  handle_text(c);
}

void TextScreen::handle_text(uint8_t c) {
  // Tested before the switch because a trail byte can equal a printable ASCII code, such as 5Ch.
  // If the byte is no trail, the waiting lead is dropped undrawn and the byte is handled afresh,
  // perhaps as a new lead.
  if (lead_) {
    uint8_t lead = lead_;
    lead_ = 0;
    if (is_sjis_trail(c)) {
      put_double(lead, c);
      return;
    }
  }
  if (is_sjis_lead(c)) {
    lead_ = c;
    return;
  }
  Position at = position();
  switch (c) {
    case ESC:
      parse_ = Parse::ESCAPE;
      return;
    case CR:
      move_to({0, at.row});
      return;
    case LF:
      line_feed();
      return;
    case BS:
      move_to({at.column - 1, at.row});
      return;
    case TAB:
      // Goes to the next multiple of 8 without writing cells: column 10 goes to 16, and column 75
      // stops at 79 instead of 80.
      move_to({std::min((at.column / TAB_WIDTH + 1) * TAB_WIDTH, TEXT_COLUMNS - 1), at.row});
      return;
    case BEL:
      return;
    default:
      if (c < 0x20) return;
      put_single(c);
  }
}

void TextScreen::put_single(uint8_t c) {
  Position at = position();
  write_cell(at.row, at.column, c, text_attribute());
  advance(1);
}

void TextScreen::put_double(uint8_t lead, uint8_t trail) {
  // A pair can't straddle two rows, so from column 79 it starts on the next line, which may
  // scroll; the position is therefore read again below.
  if (position().column == TEXT_COLUMNS - 1) advance(1);
  Position at = position();
  uint16_t jis = sjis_to_jis(lead, trail);
  // JIS 3021h gives 2110h on the left and 2190h on the right: second byte high, first byte less
  // 20h low, bit 7 marking the right half.
  uint16_t left = uint16_t((jis & 0xFF) << 8 | uint8_t((jis >> 8) - 0x20));
  write_cell(at.row, at.column, left, text_attribute());
  write_cell(at.row, at.column + 1, left | 0x80, text_attribute());
  advance(2);
}

void TextScreen::advance(int cells) {
  Position at = position();
  at.column += cells;
  if (at.column < TEXT_COLUMNS) {
    move_to(at);
    return;
  }
  // The column is reset first because line_feed keeps it. The wrap is immediate, so filling the
  // last cell of the bottom row scrolls at once.
  move_to({0, at.row});
  line_feed();
}

void TextScreen::line_feed() {
  Position at = position();
  if (at.row < last_console_row()) {
    move_to({at.column, at.row + 1});
    return;
  }
  scroll_up(last_console_row());
  move_to(at);
}

// Stops short of the function-key line while that is shown, and leaves the attribute for new
// characters as it was.
void TextScreen::clear_console() {
  clear_cells(0, (last_console_row() + 1) * TEXT_COLUMNS);
  move_to({0, 0});
}

void TextScreen::run_sequence(uint8_t final_byte) {
  if (!sequence_.empty() && sequence_[0] == '>') {
    run_private_sequence(or_default(numbers(sequence_.substr(1))[0], 0), final_byte);
    return;
  }
  std::vector<int> n = numbers(sequence_);
  Position at = position();
  // A missing count and an explicit 0 both move by one.
  int count = std::max(or_default(n[0], 1), 1);
  switch (final_byte) {
    case 'J':
      erase_display(or_default(n[0], 0));
      break;
    case 'K':
      erase_line(or_default(n[0], 0));
      break;
    case 'H':
    case 'f':
      // Row comes first and both count from 1: "5;10" is column 9, row 4. A 0 becomes -1, which
      // move_to clamps.
      move_to({or_default(n.size() > 1 ? n[1] : -1, 1) - 1, or_default(n[0], 1) - 1});
      break;
    case 'A':
      move_to({at.column, at.row - count});
      break;
    case 'B':
      move_to({at.column, at.row + count});
      break;
    case 'C':
      move_to({at.column + count, at.row});
      break;
    case 'D':
      move_to({at.column - count, at.row});
      break;
    case 's':
      saved_ = at;
      break;
    case 'u':
      move_to(saved_);
      break;
    case 'm':
      select_graphic_rendition(sequence_);
      break;
    default:
      break;
  }
}

void TextScreen::run_private_sequence(int number, uint8_t final_byte) {
  if (final_byte != 'h' && final_byte != 'l') return;
  bool set = final_byte == 'h';
  switch (number) {
    case 1:
      // Inverted: h hides the line and l shows it.
      set_function_keys_shown(!set);
      break;
    case 3:
      clear_console();
      break;
    case 5:
      cursor_visible_ = !set;
      break;
    default:
      break;
  }
}

// Modes 0 and 1 both include the cursor's cell. At row 2, column 5, mode 1 clears cells 0 to 165.
// Only mode 2 moves the cursor, to the top left.
void TextScreen::erase_display(int mode) {
  int cell = position().row * TEXT_COLUMNS + position().column;
  int end = (last_console_row() + 1) * TEXT_COLUMNS;
  if (mode == 0) {
    clear_cells(cell, end);
  } else if (mode == 1) {
    clear_cells(0, cell + 1);
  } else if (mode == 2) {
    clear_console();
  }
}

void TextScreen::erase_line(int mode) {
  Position at = position();
  int start = at.row * TEXT_COLUMNS;
  if (mode == 0) {
    clear_cells(start + at.column, start + TEXT_COLUMNS);
  } else if (mode == 1) {
    clear_cells(start, start + at.column + 1);
  } else if (mode == 2) {
    clear_cells(start, start + TEXT_COLUMNS);
  }
}

void TextScreen::select_graphic_rendition(const std::string& parameters) {
  uint8_t attribute = text_attribute();
  // Fields apply in order to a copy: "0;7;31" goes E1h, E5h, 45h. An empty string yields one -1
  // and so resets to normal.
  for (int n : numbers(parameters)) {
    if (n <= 0) {
      attribute = ATTRIBUTE_NORMAL;
    } else if (n == 4) {
      attribute |= 0x08;
    } else if (n == 5) {
      attribute |= 0x02;
    } else if (n == 7) {
      attribute |= ATTRIBUTE_REVERSE;
    } else if (n == 8) {
      attribute &= uint8_t(~0x01);
    } else if (n >= 30 && n <= 37) {
      attribute = uint8_t((attribute & 0x1F) | colour_bits(n - 30));
    } else if (n >= 40 && n <= 47) {
      // A cell has one colour, so a background is that colour reversed and replaces any
      // foreground: "0;31;44" ends as 25h.
      attribute = uint8_t((attribute & 0x1F) | colour_bits(n - 40) | ATTRIBUTE_REVERSE);
    }
  }
  *memory_.ram(DOS_TEXT_ATTRIBUTE) = attribute;
}

}  // namespace machine::pc98
