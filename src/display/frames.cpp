#include "display/frames.h"

#include <span>

#include "display/graphics.h"

namespace display {
namespace {

enum class Stroke : uint8_t { HLINE, VLINE, KEYBOARD };

// One line of a box, relative to the box's origin: a horizontal line from dot `from`
// to `to` (exclusive) on row `at`, a vertical line from row `from` to `to` (inclusive)
// in column `at`, or the keyboard strip with its top on row `at`.
struct Line {
  Stroke stroke;
  int from, to, at;
  int colour;
};

constexpr Line H(int from, int to, int at, int colour) { return {Stroke::HLINE, from, to, at, colour}; }
constexpr Line V(int from, int to, int at, int colour) { return {Stroke::VLINE, from, to, at, colour}; }
constexpr Line KEYBOARD(int at) { return {Stroke::KEYBOARD, 0, 0, at, 0}; }

constexpr int L = COLOUR_LIGHT;
constexpr int S = COLOUR_SHADOW;

// The message line, the right-hand panel and the information line.
constexpr Line FIXED_LINES[] = {
    H(2, 637, 16, L),   H(5, 634, 19, S),   H(5, 634, 36, L),   H(2, 637, 39, S),
    V(16, 39, 2, L),    V(19, 36, 5, S),    V(19, 36, 634, L),  V(16, 39, 637, S),
    H(384, 632, 368, L), H(384, 632, 68, S), V(68, 368, 632, L), V(68, 368, 383, S),
    H(2, 637, 42, L),   H(2, 637, 60, S),   V(42, 60, 2, L),    V(42, 60, 637, S),
};

// A tall block of a part A-H, from its top row y0.
constexpr Line PART_BLOCK_LINES[] = {
    H(2, 373, 0, L),       // top edge
    H(2, 373, 28, S),      // bottom edge
    H(7, 368, 11, S),      // top of the keyboard inset
    H(2, 8, 27, S),        // inner bottom shadow, left of the keyboard
    H(367, 373, 27, S),    // inner bottom shadow, right of the keyboard
    V(0, 26, 2, L),        // left edge
    V(1, 26, 372, S),      // inner right shadow
    V(0, 28, 373, S),      // right edge
    V(11, 26, 7, S),       // left of the inset
    V(11, 26, 368, L),     // right of the inset
    KEYBOARD(12),
    H(143, 272, 3, S),     // bar well
    H(143, 272, 8, L),
    V(3, 7, 143, S),
    V(3, 8, 272, L),
    H(287, 321, 5, S),     // lamp well
    H(287, 321, 8, L),
    V(5, 8, 287, S),
    V(5, 8, 321, L),
};
constexpr int PART_BLOCKS = 8;
constexpr int PART_BLOCK_TOP = 68;
constexpr int PART_BLOCK_PITCH = 31;

constexpr Line SMALL_CONTAINER_LINES[] = {
    H(2, 357, 316, L),
    H(2, 358, 367, S),
    V(316, 366, 2, L),
    V(316, 367, 358, S),
};

// A small block of a part P-W, from its top left corner.
constexpr Line SMALL_BLOCK_LINES[] = {
    H(0, 86, 0, L),      // top edge
    H(0, 86, 21, S),     // bottom edge
    V(0, 20, 0, L),      // left edge
    V(1, 21, 86, S),     // right edge
    H(18, 84, 11, S),    // bar well
    H(18, 84, 14, L),
    V(11, 14, 18, S),
    V(11, 14, 83, L),
    H(18, 52, 16, S),    // lamp well
    H(18, 52, 19, L),
    V(16, 19, 18, S),
    V(16, 19, 51, L),
};
constexpr int SMALL_BLOCKS = 8;
constexpr int SMALL_BLOCKS_PER_ROW = 4;
constexpr int SMALL_BLOCK_LEFT = 5;
constexpr int SMALL_BLOCK_TOP = 319;
constexpr int SMALL_BLOCK_X_PITCH = 88;
constexpr int SMALL_BLOCK_Y_PITCH = 24;

constexpr Line PANEL_FRAME_LINES[] = {
    H(392, 624, 80, L),
    H(392, 624, 352, S),
    V(80, 351, 392, L),
    V(81, 352, 624, S),
};
constexpr int PANEL_ITEMS = 9;
constexpr int PANEL_ITEM_TOP = 127;
constexpr int PANEL_ITEM_PITCH = 24;
constexpr int PANEL_ITEM_RIGHT = 605;

constexpr int CURSOR_WIDTH = 77;
constexpr int CURSOR_HEIGHT = 18;

// Draws the lines in their order, moved right by dx and down by dy.
void draw_lines(std::span<const Line> lines, int dx, int dy) {
  for (const Line& line : lines) {
    switch (line.stroke) {
      case Stroke::HLINE:
        draw_hline(line.from + dx, line.at + dy, line.to + dx, line_colour(line.colour));
        break;
      case Stroke::VLINE:
        draw_vline(line.at + dx, line.from + dy, line.to + dy, line_colour(line.colour));
        break;
      case Stroke::KEYBOARD:
        draw_keyboard(line.at + dy);
        break;
    }
  }
}

}  // namespace

void draw_main_frame() {
  grcg_mode(GRCG_READ_MODIFY_WRITE);
  draw_lines(FIXED_LINES, 0, 0);
  for (int k = 0; k < PART_BLOCKS; ++k) draw_lines(PART_BLOCK_LINES, 0, PART_BLOCK_TOP + PART_BLOCK_PITCH * k);
  draw_lines(SMALL_CONTAINER_LINES, 0, 0);
  for (int j = 0; j < SMALL_BLOCKS; ++j)
    draw_lines(SMALL_BLOCK_LINES, SMALL_BLOCK_LEFT + SMALL_BLOCK_X_PITCH * (j % SMALL_BLOCKS_PER_ROW),
               SMALL_BLOCK_TOP + SMALL_BLOCK_Y_PITCH * (j / SMALL_BLOCKS_PER_ROW));
}

void draw_panel_frame(uint16_t mask, int x_left) {
  draw_lines(PANEL_FRAME_LINES, 0, 0);
  for (int k = 0; k < PANEL_ITEMS; ++k) {
    if (!(mask & (1u << k))) continue;
    const int yk = PANEL_ITEM_TOP + PANEL_ITEM_PITCH * k;
    draw_hline(x_left, yk, PANEL_ITEM_RIGHT, line_colour(S));
    draw_hline(x_left, yk + 17, PANEL_ITEM_RIGHT, line_colour(L));
    draw_vline(x_left, yk + 1, yk + 17, line_colour(S));
    draw_vline(PANEL_ITEM_RIGHT, yk, yk + 17, line_colour(L));
  }
}

void draw_cursor_box(int x, int y, int colour) {
  const int right = x + CURSOR_WIDTH - 1, bottom = y + CURSOR_HEIGHT - 1;
  draw_hline(x, y, right + 1, line_colour(colour));
  draw_hline(x, bottom, right + 1, line_colour(colour));
  draw_vline(x, y, bottom, line_colour(colour));
  draw_vline(right, y, bottom, line_colour(colour));
}

}  // namespace display
