/*
 * Works out the shortest part of the way by plain arithmetic on list indexes: whole pages first,
 * then rows and columns, or single steps on the same page.
 */
#include "host/list_keys.h"

#include <cstddef>

#include "filelist/file_list.h"

namespace host {
namespace {

constexpr uint8_t SCAN_ROLL_UP = 0x36;
constexpr uint8_t SCAN_ROLL_DOWN = 0x37;
constexpr uint8_t SCAN_LEFT = 0x3B;
constexpr uint8_t SCAN_RIGHT = 0x3C;
constexpr uint8_t SCAN_DOWN = 0x3D;
constexpr int COLUMNS = 3;

void press(std::vector<uint8_t>& keys, uint8_t scan, int times) { keys.insert(keys.end(), size_t(times), scan); }

}  // namespace

std::vector<uint8_t> keys_to_entry(uint16_t page_start, uint16_t cursor, uint16_t target) {
  constexpr int PAGE = filelist::PAGE_ENTRIES;
  std::vector<uint8_t> keys;
  // With 42 entries a page, target 100 is on the page that starts at 84.
  const int target_page = target / PAGE * PAGE;
  int at = cursor;
  if (target_page != page_start) {
    int turns = (target_page - int(page_start)) / PAGE;
    press(keys, turns > 0 ? SCAN_ROLL_UP : SCAN_ROLL_DOWN, turns > 0 ? turns : -turns);
    at = target_page;
  }
  if (at == target_page) {
    // From the page's first entry: down its first column, then along the row.
    int offset = target - target_page;
    // Offset 16 takes five presses down and one to the right.
    press(keys, SCAN_DOWN, offset / COLUMNS);
    press(keys, SCAN_RIGHT, offset % COLUMNS);
  } else {
    // When target equals the cursor, this adds no keys.
    press(keys, target > at ? SCAN_RIGHT : SCAN_LEFT, target > at ? target - at : at - target);
  }
  return keys;
}

}  // namespace host
