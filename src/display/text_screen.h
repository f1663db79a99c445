#pragma once
// The DOS text screen around the selector's run: its cursor, its function-key line and
// its contents, which lie over the graphics screen.

#include <cstdint>

namespace display {

constexpr uint16_t TEXT_VRAM_SEGMENT = 0xA000;
constexpr uint16_t TEXT_ATTRIBUTE_OFFSET = 0x2000;
constexpr uint16_t TEXT_COLUMNS = 80;
constexpr uint16_t TEXT_ROWS = 25;
constexpr uint8_t TEXT_NORMAL_ATTRIBUTE = 0xE1;  // white, visible

struct CursorPos {
  uint8_t column = 1;  // 1-based
  uint8_t row = 1;     // 1-based
};

void text_cursor_off();
void text_cursor_on();
void hide_function_keys();
void show_function_keys();
void clear_text_screen();
CursorPos get_cursor_pos();
void set_cursor_pos(CursorPos pos);

}  // namespace display
