#pragma once
// What the panel screens share in drawing and polling: the title and the item rows in
// line with the wells of draw_panel_frame, the cursor's colours, and the pass.

#include <cstdint>

namespace screens {

constexpr int PANEL_TITLE_ROW = 92;
constexpr int PANEL_LABEL_COLUMN = 51;
constexpr int NO_BAR = 0;

// The row of item k that stands in well k.
constexpr int panel_item_row(int k) { return 128 + 24 * k; }

// The panel in colour 1, its frame with the wells of `wells`, the title in colour 13.
void open_panel(uint16_t wells, int x_left, int title_column, const char* title);

// A text of a panel screen; with bar_bytes, on a bar of colour 1 that erases the text
// that stood there.
void put_field(int colour, int column, int row, const char* text, int bar_bytes = NO_BAR);

// The cursor one item up or down among `count`, from the first to the last and back:
// the item it leaves is drawn in colour 10, the one it comes to in colour 11.
void move_cursor(uint8_t& cursor, int count, bool down, void (*draw_item)(int item, int colour));

}  // namespace screens
