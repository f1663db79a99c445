#pragma once
// The text screen: text VRAM, the cursor, the function-key line, and the console that
// INT DCh and DOS's standard output write to. The text layer lies over the graphics.
//
// A0000-A0F9F  codes: one little-endian word per cell, 80 x 25, row by row
// A2000-A2F9F  attributes: the even byte of each cell's word
//   code word  ANK character c: 00cc. Double-byte character with JIS code j1 j2 (as
//              Shift-JIS maps it): two cells, left j2:(j1-20h), right j2:(j1-20h)|80h
//   attribute  bit 0 visible, 1 blink, 2 reverse, 3 underline, 5/6/7 blue/red/green;
//              E1h is the normal white
//
// The console keeps its position in DOS's work area, so a program may read it there
// (and move it by writing it):
//   0000:0710  cursor row, 0-based          0000:071C  cursor column, 0-based
//   0000:0711  function-key line shown (1)  0000:071D  attribute of new characters
//
// Console input: printable bytes at the cursor (wrapping at column 80), Shift-JIS
// double-byte characters (moved to the next line rather than split), CR, LF (scrolling
// rows 0-23, or 0-24 while the function-key line is hidden), BS, TAB, and the escape
// sequences ESC [>1h / ESC [>1l (hide / show the function-key line), ESC [>5h /
// ESC [>5l (hide / show the cursor), ESC [>3h / ESC [>3l (clear: this screen keeps 25
// lines), ESC [n J, ESC [n K, ESC [r;c H (and f), ESC [n A/B/C/D, ESC [s / ESC [u,
// ESC [...m (colours and attributes) and ESC * (clear). Other sequences are swallowed.
//
// The displayed cursor is the CRTC's: INT 18h 13h moves it, as does the console after
// every byte it handles.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "machine/core/memory.h"

namespace machine::pc98 {

constexpr uint32_t TEXT_CODES = 0xA0000;
constexpr uint32_t TEXT_ATTRIBUTES = 0xA2000;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int FUNCTION_KEY_ROW = 24;
constexpr uint8_t ATTRIBUTE_NORMAL = 0xE1;
constexpr uint8_t ATTRIBUTE_REVERSE = 0x04;

class TextScreen {
 public:
  struct Position {
    int column = 0;  // 0-based
    int row = 0;
  };

  // Power-on: the screen cleared, the function-key line shown, the cursor visible at
  // the top left.
  explicit TextScreen(Memory& memory);

  // One byte to the console.
  void put_char(uint8_t c);

  uint16_t code(int row, int column) const;
  uint8_t attribute(int row, int column) const;
  // One row as the user reads it, in UTF-8: hidden cells and control codes as spaces,
  // trailing spaces dropped.
  std::string row_text(int row) const;

  // The displayed cursor (CRTC), and INT 18h 11h / 12h / 13h.
  Position cursor() const { return {cursor_cell_ % TEXT_COLUMNS, cursor_cell_ / TEXT_COLUMNS}; }
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_visible(bool on) { cursor_visible_ = on; }
  // A byte offset into the text VRAM (cell x 2); one outside the screen is ignored.
  void set_cursor_address(uint16_t byte_offset);

  bool function_keys_shown() const;
  void set_function_keys_shown(bool on);

  // {"rows": 25 strings, "cursor": [column, row] 1-based, "cursor_visible",
  //  "function_keys_shown"}
  nlohmann::json state_json() const;

 private:
  enum class Parse : uint8_t { TEXT, ESCAPE, SEQUENCE };

  // text_screen.cpp: the cells, the rows and the function-key line
  void write_cell(int row, int column, uint16_t code, uint8_t attribute);
  void clear_cells(int first_cell, int end_cell);
  void scroll_up(int last_row);
  int last_console_row() const;
  void draw_function_keys();

  // text_console.cpp: the console's byte stream
  Position position() const;
  void move_to(Position at);
  uint8_t text_attribute() const;
  void put_single(uint8_t c);
  void put_double(uint8_t lead, uint8_t trail);
  void advance(int cells);
  void line_feed();
  void clear_console();
  void handle_text(uint8_t c);
  void run_sequence(uint8_t final_byte);
  void run_private_sequence(int number, uint8_t final_byte);
  void erase_display(int mode);
  void erase_line(int mode);
  void select_graphic_rendition(const std::string& parameters);

  Memory& memory_;
  int cursor_cell_ = 0;
  bool cursor_visible_ = true;
  Parse parse_ = Parse::TEXT;
  std::string sequence_;  // parameter bytes of the escape sequence being read
  uint8_t lead_ = 0;      // a Shift-JIS lead byte waiting for its trail byte
  Position saved_{};      // ESC [s
};

}  // namespace machine::pc98
