#include "filelist/cursor_moves.h"

#include <algorithm>

#include "filelist/file_list.h"
#include "filelist/list_page.h"

namespace filelist {
namespace {

constexpr int COLUMNS = 3;

// The page on screen: its first index, the index after it, and where its entries end.
struct Page {
  int start;
  int end;
  int last_end;  // min(end, count): the visible part of the last page
};

Page current_page() {
  const int start = file_list.page_start;
  const int end = start + PAGE_ENTRIES;
  return {start, end, std::min<int>(end, file_list.count)};
}

// A move within the page: the box leaves the old cell before it is drawn at the new.
void move_on_page(int to) {
  erase_cursor(file_list.cursor);
  file_list.cursor = uint16_t(to);
  draw_cursor(file_list.cursor);
}

// A move onto another page: draw_page clears the old box with the panel.
void turn_page(int page_start, int cursor, int end) {
  file_list.page_start = uint16_t(page_start);
  file_list.cursor = uint16_t(cursor);
  draw_page(file_list.page_start, uint16_t(end));
  draw_cursor(file_list.cursor);
}

bool next_on_page(const Page& page, int cur) { return cur + 1 < page.last_end; }

void turn_to_next_page(const Page& page) {
  turn_page(page.end, page.end, std::min<int>(page.end + PAGE_ENTRIES, file_list.count));
}

}  // namespace

void cursor_right() {
  if (file_list.count == 0) return;
  const Page page = current_page();
  const int cur = file_list.cursor;
  move_on_page(next_on_page(page, cur) ? cur + 1 : page.start);
}

void cursor_left() {
  if (file_list.count == 0) return;
  const Page page = current_page();
  const int cur = file_list.cursor;
  move_on_page(cur > page.start ? cur - 1 : page.last_end - 1);
}

void cursor_down() {
  if (file_list.count == 0) return;
  const Page page = current_page();
  const int cur = file_list.cursor;
  move_on_page(cur + COLUMNS < page.last_end ? cur + COLUMNS : page.start + cur % COLUMNS);
}

// From the top row to the lowest entry of the same column: the column's cell on the
// last row that has entries, or on the row above when that row ends before it.
void cursor_up() {
  if (file_list.count == 0) return;
  const Page page = current_page();
  const int cur = file_list.cursor;
  if (cur >= page.start + COLUMNS) return move_on_page(cur - COLUMNS);
  const int last = page.last_end;
  int to = last - COLUMNS - last % COLUMNS + cur % COLUMNS;
  if (to + COLUMNS < last) to += COLUMNS;
  move_on_page(to);
}

bool page_next() {
  if (file_list.count == 0) return false;
  const Page page = current_page();
  if (page.end >= file_list.count) return false;
  turn_to_next_page(page);
  return true;
}

bool page_prev() {
  if (file_list.count == 0 || file_list.page_start == 0) return false;
  const int start = file_list.page_start - PAGE_ENTRIES;
  turn_page(start, start, start + PAGE_ENTRIES);
  return true;
}

void step_prev() {
  if (file_list.count == 0) return;
  const Page page = current_page();
  const int cur = file_list.cursor;
  if (cur > page.start) return move_on_page(cur - 1);
  if (page.start == 0) return;
  const int start = page.start - PAGE_ENTRIES;
  turn_page(start, start + PAGE_ENTRIES - 1, start + PAGE_ENTRIES);
}

void step_next() {
  if (file_list.count == 0) return;
  const Page page = current_page();
  const int cur = file_list.cursor;
  if (next_on_page(page, cur)) return move_on_page(cur + 1);
  if (page.end < file_list.count) turn_to_next_page(page);
}

}  // namespace filelist
