#pragma once
// The bevelled boxes of the main screen, the frame of the panel screens and the
// cursor box. A raised box has its top and left edges in colour 2 and its bottom and
// right edges in colour 3, a sunken one the other way round; where two lines meet the
// later one owns the corner dot, so the order of the lines is part of the picture.

#include <cstdint>

namespace display {

// The message line, the information line, the sixteen part blocks with their
// keyboards and the sunken right-hand panel. Selects read-modify-write mode first.
void draw_main_frame();

// The raised frame of a panel screen and, for each bit k = 0-8 set in `mask`, the well
// of item k (rows 128 + 24k to 143 + 24k inside) from x_left to x 605. Bits 9-15 are
// not used. Needs read-modify-write mode.
void draw_panel_frame(uint16_t mask, int x_left);

// A 77 x 18 dot outline with its top left corner at (x, y): colour 13 draws the
// cursor, colour 0 erases it.
void draw_cursor_box(int x, int y, int colour);

}  // namespace display
