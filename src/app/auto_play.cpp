#include "app/auto_play.h"

#include "app/work_memory.h"
#include "display/keyboard.h"
#include "drivers/mxdrv.h"
#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "filelist/play_queue.h"
#include "screens/now_playing.h"
#include "screens/settings.h"
#include "song/load_song.h"

namespace app {
namespace {

using filelist::file_list;
using filelist::PAGE_ENTRIES;
using filelist::page_end;
using filelist::visible_end;

enum class WaitEnd { NEXT_SONG, BROKEN_OFF };

// Turns the page forward or back until it holds `index`.
void bring_page_on_screen(uint16_t index) {
  if (index >= page_end()) {
    while (page_end() <= index && file_list.page_start < file_list.count) file_list.page_start += PAGE_ENTRIES;
  } else if (index < file_list.page_start) {
    while (file_list.page_start > index && file_list.page_start > 0) file_list.page_start -= PAGE_ENTRIES;
  } else {
    return;
  }
  filelist::draw_page(file_list.page_start, visible_end());
}

void unmark_every_song() {
  for (uint16_t i = 0; i < file_list.count; ++i) {
    filelist::FileEntry& entry = file_list.entries[i];
    if (entry.flags & filelist::KIND_SONG) entry.flags = uint16_t(entry.flags & ~filelist::MARKED);
  }
}

// The song plays until MXDRV has counted the set number of passes. There is no
// end-of-song test here: a song that has ended counts its last pass and so moves on.
// Keys other than RETURN, SPACE and ESC are taken out of the buffer and dropped.
WaitEnd wait_for_next_song() {
  for (;;) {
    uint16_t key = display::read_key();
    screens::refresh_tempo();
    screens::bench_tick();
    if (key != 0) {
      uint8_t scan = display::scan_code(key);
      if (scan == display::KEY_ESC) return WaitEnd::BROKEN_OFF;
      if (scan == display::KEY_RETURN || scan == display::KEY_SPACE) return WaitEnd::NEXT_SONG;
    }
    int16_t passes = int16_t(drivers::mxdrv_status(drivers::MXDRV_STATUS_PLAY_COUNT));
    if (passes >= int16_t(screens::settings.loop_count)) return WaitEnd::NEXT_SONG;
  }
}

}  // namespace

uint16_t auto_play() {
  uint16_t current = 0;
  for (;;) {
    filelist::erase_cursor(current);
    const uint16_t songs = filelist::play_queue.length;
    current = filelist::play_queue.indices[pick_index(songs)];
    filelist::FileEntry& entry = file_list.entries[current];
    entry.flags = uint16_t(entry.flags & ~filelist::MARKED);
    bring_page_on_screen(current);
    filelist::clear_mark(current);
    filelist::draw_cursor(current);
    song::load_song(current, file_list.count, file_list.page_start, page_end());
    filelist::queue_remove(current);
    if (songs == 1) return current;
    if (wait_for_next_song() == WaitEnd::BROKEN_OFF) {
      unmark_every_song();
      filelist::draw_page(file_list.page_start, visible_end());
      filelist::draw_cursor(current);
      return current;
    }
  }
}

uint16_t pick_index(uint16_t n) { return screens::settings.random_play ? random_below(n) : 0; }

uint16_t random_below(uint16_t n) {
  random_seed = uint16_t((uint32_t{random_seed} * 16 + 64) % n);
  return random_seed;
}

}  // namespace app
