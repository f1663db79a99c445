#pragma once
// The text screen as the player found it, kept while the KDD text stands over it: the
// codes and attributes of all 25 rows (text VRAM at A000h and A200h), the console's
// cursor and the attribute it gives new characters, and whether the function-key line
// is shown (DOS's work area at 0000:0710-071D). The text may move the cursor, scroll,
// clear, recolour and hide the function-key line; putting the screen back undoes all
// of it, so the caller gets its screen as it left it.

#include <array>
#include <cstdint>

namespace machine::kmxp {

constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int SCREEN_CELLS = TEXT_COLUMNS * TEXT_ROWS;

struct KeptScreen {
  std::array<uint16_t, SCREEN_CELLS> codes{};
  std::array<uint16_t, SCREEN_CELLS> attributes{};
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;
  uint8_t text_attribute = 0;
  uint8_t function_keys_shown = 0;
};

KeptScreen keep_screen();
void put_screen_back(const KeptScreen& kept);

}  // namespace machine::kmxp
