#pragma once
// Moving the cursor box over file_list. The four arrow moves wrap around within the
// page on screen; the page moves and the steps turn the page and redraw it. Every move
// does nothing while the list is empty.

namespace filelist {

void cursor_right();
void cursor_left();
void cursor_down();
void cursor_up();
// Each returns whether it turned the page (on the last or first page nothing happens).
bool page_next();
bool page_prev();
// One entry back or on, onto the previous or next page at a page's edge; at the list's
// first or last entry the cursor stays.
void step_prev();
void step_next();

}  // namespace filelist
