/*
 * Runs the file-list screen: main_loop sets it up with enter, polls until a command sets quit,
 * then winds it down with leave. Each polling pass does its upkeep and yields at most one key
 * word, which command hands to the list, the directory commands, the part toggles or a panel
 * screen. The commands share file_list and the play queue, which is filled with list indexes, so
 * both have to describe the same scan. While the queue holds songs, RETURN, f·1 and f·2 play those
 * instead of the entry under the cursor.
 */
#include "app/main_loop.h"

#include <cstring>

#include "app/auto_play.h"
#include "app/navigation.h"
#include "app/vsync.h"
#include "display/graphics.h"
#include "display/keyboard.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "filelist/cursor_moves.h"
#include "filelist/dir_history.h"
#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "filelist/play_queue.h"
#include "filelist/scan.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"
#include "screens/device_assignment.h"
#include "screens/meters.h"
#include "screens/now_playing.h"
#include "screens/panel_screens.h"
#include "screens/part_state.h"
#include "screens/settings.h"
#include "song/load_song.h"
#include "song/song_info.h"

namespace app {

char bank_search_list[BANK_SEARCH_LIST_BYTES] = {};
uint16_t mml_buffer_paragraphs = 0;
drivers::PcmPair kept_pcm_state;

namespace {

using filelist::file_list;

constexpr char OWNER_TAG[] = "HERVO";  // with its NUL: six bytes
// The highest end flag without effect: at 0x60 the song goes on, at 0x61 end_of_song_test stops
// it.
constexpr uint8_t END_FLAG_LIMIT = 0x60;

// Set by ESC and tested once per pass; enter clears it, so main_loop can run again after a way
// out.
bool quit = false;

bool is_song(uint16_t index) { return file_list.entries[index].flags & filelist::KIND_SONG; }

// ZINDO's work area: the bank it holds when an earlier run left the tag there, else
// the tag is written and no bank is known.
void check_owner_tag() {
  // The tag and the bank name are addressed relative to pcm_work, so it has to be fetched first.
  drivers::pcm_work = drivers::pcm_work_area();
  runtime::FarPtr tag{drivers::pcm_segment, uint16_t(drivers::pcm_work + drivers::PCM_WORK_OWNER_TAG)};
  bool ours = true;
  // The NUL takes part in the comparison, so a longer word that merely begins with the tag does
  // not match.
  for (uint16_t i = 0; i < sizeof OWNER_TAG; ++i) ours = ours && runtime::peek8(tag + i) == uint8_t(OWNER_TAG[i]);
  song::SongInfo& info = song::song_info;
  if (ours) {
    runtime::copy_out(info.bank_name, {drivers::pcm_segment, uint16_t(drivers::pcm_work + drivers::PCM_WORK_BANK_NAME)},
                      sizeof info.bank_name);
    // The copied bytes need not contain a NUL, so the last one is overwritten to keep the name a
    // terminated string.
    info.bank_name[sizeof info.bank_name - 1] = 0;
  } else {
    runtime::copy_in(tag, OWNER_TAG, sizeof OWNER_TAG);
    info.bank_name[0] = 0;
  }
}

// The bank search list: the value of MXP, then the current directory.
void build_bank_search_list() {
  constexpr char CURRENT_DIRECTORY[] = ";.\\";
  // The suffix takes four bytes with its NUL, which leaves 256 - 4 = 252 for MXP; even 252
  // characters plus the suffix just fill the array.
  size_t room = sizeof bank_search_list - sizeof CURRENT_DIRECTORY;
  if (!runtime::dos::get_env("MXP", bank_search_list, room)) bank_search_list[0] = 0;
  std::strcat(bank_search_list, CURRENT_DIRECTORY);
}

void enter() {
  quit = false;
  // Read before the pair is set to {1, 1} below, since leave gives this one back.
  kept_pcm_state = drivers::pcm_get_state();
  check_owner_tag();
  install_critical_error_handler();
  screens::part_on = 0xFF;
  drivers::mxdrv_work = drivers::mxdrv_work_area();
  song::take_title();
  screens::read_device_table();
  build_bank_search_list();
  filelist::history_reset();
  filelist::queue_clear();
  screens::settings.random_play = 0;
  screens::shown_tempo = 0;
  screens::settings.file_sort = 0xFF;
  // The directory to return to is noted before a command can change it.
  remember_directories();
  screens::draw_main_screen();
  display::graphics_show();
  drivers::pcm_set_state({1, 1});
  mml_buffer_paragraphs = drivers::mxdrv_mml_size();
  screens::install_meter_hook();
  install_vsync_hook();
  filelist::scan_directory();
  file_list.cursor = 0;
  file_list.page_start = 0;
  show_new_list();
}

// The hooks come off in the reverse order of their installation, before the driver state and the
// screen are put back.
void leave() {
  remove_vsync_hook();
  screens::remove_meter_hook();
  drivers::pcm_set_state(kept_pcm_state);
  display::clear_graphics(display::COLOUR_BLACK);
  display::graphics_setup();
  // With the GRCG off, later writes to graphics memory reach the planes directly again.
  runtime::out8(display::PORT_GRCG_MODE, display::GRCG_OFF);
  restore_directories();
}

// The song under the cursor, loaded and started; nothing on another kind of entry.
void play_cursor_song() {
  if (is_song(file_list.cursor)) song::load_song(file_list.cursor, file_list.count, file_list.page_start, filelist::page_end());
}

// The marked songs played from the queue; the cursor ends on the last one started.
void play_marked() {
  // The box is erased while the cursor still names its place; the next line overwrites that index.
  filelist::erase_cursor(file_list.cursor);
  file_list.cursor = auto_play();
  filelist::queue_clear();
}

// RETURN: the marked songs, else into a directory, up to the parent, or the song under
// the cursor.
void open_entry() {
  if (file_list.count == 0) return;
  if (!filelist::queue_is_empty()) {
    play_marked();
    return;
  }
  switch (file_list.entries[file_list.cursor].flags & filelist::KIND_MASK) {
    case filelist::KIND_PARENT: leave_directory(); break;
    case filelist::KIND_DIR: enter_directory(); break;
    // Entries that are neither directory nor song also end up here, and play_cursor_song ignores
    // them.
    default: play_cursor_song(); break;
  }
}

// f·1 and f·2, after the step: the marked songs, else the song under the cursor.
void play_here() {
  if (filelist::queue_is_empty()) {
    play_cursor_song();
  } else {
    play_marked();
  }
}

// Every cursor move of a key: under CAPS the title of the entry it lands on follows.
void move(void (*cursor_move)()) {
  cursor_move();
  preview_if_caps();
}

// Flag, mark on the screen and queue change together for a song. Another kind of entry stays
// unmarked, but the cursor still moves on, so repeated SPACE walks through the list.
void toggle_mark() {
  if (file_list.count == 0) return;
  uint16_t index = file_list.cursor;
  filelist::FileEntry& entry = file_list.entries[index];
  if (is_song(index)) {
    if (entry.flags & filelist::MARKED) {
      entry.flags = uint16_t(entry.flags & ~filelist::MARKED);
      filelist::clear_mark(index);
      filelist::queue_remove(index);
    } else {
      entry.flags |= filelist::MARKED;
      filelist::show_mark(index);
      filelist::queue_append(index);
    }
  }
  move(filelist::cursor_right);
}

void mark_all() {
  if (file_list.count == 0) return;
  // Decided once before the loop, because appending changes the queue. A single marked song is
  // enough to choose unmarking: with 3 of 10 songs marked, the first press unmarks all and the
  // second marks all 10.
  bool mark = filelist::queue_is_empty();
  if (!mark) filelist::queue_clear();
  for (uint16_t i = 0; i < file_list.count; ++i) {
    if (!is_song(i)) continue;
    filelist::FileEntry& entry = file_list.entries[i];
    if (mark) {
      entry.flags |= filelist::MARKED;
      filelist::queue_append(i);
    } else {
      entry.flags = uint16_t(entry.flags & ~filelist::MARKED);
    }
  }
  // The loop changes only flags and queue, also for entries outside the page, so one redraw at the
  // end shows the result.
  redraw_list();
}

void turn_page(bool (*page_move)()) {
  if (page_move()) {
    filelist::draw_cursor(file_list.cursor);
    preview_if_caps();
  }
}

void number_key(uint8_t n, uint16_t shift) {
  if (shift & display::SHIFT_SHIFT) {
    screens::toggle_pcm_part(n);
  } else {
    screens::toggle_part(n);
  }
}

// The panel screens paint over the list; it is drawn again when they are left.
void open_screens(screens::NextScreen first) {
  screens::run_screens(first);
  redraw_list();
}

void command(uint16_t key, uint16_t shift) {
  uint8_t scan = display::scan_code(key);
  // The scan code itself is handed on as the part number, with nothing subtracted.
  if (scan >= display::KEY_1 && scan <= display::KEY_8) {
    number_key(scan, shift);
    return;
  }
  if (is_drive_key(scan)) {
    // The whole key word is passed because the drive comes from its character byte: keypad 3 gives
    // "3" - "1" = 2, drive C:.
    change_drive(keypad_drive(key));
    return;
  }
  switch (scan) {
    case display::KEY_ESC: quit = true; break;
    case display::KEY_YEN: goto_root(); break;
    case display::KEY_BS: back_key(); break;
    case display::KEY_L: choose_drive(); break;
    case display::KEY_RETURN: open_entry(); break;
    case display::KEY_SPACE: toggle_mark(); break;
    case display::KEY_ROLL_UP: turn_page(filelist::page_next); break;
    case display::KEY_ROLL_DOWN: turn_page(filelist::page_prev); break;
    case display::KEY_UP: move(filelist::cursor_up); break;
    case display::KEY_LEFT: move(filelist::cursor_left); break;
    case display::KEY_RIGHT: move(filelist::cursor_right); break;
    case display::KEY_DOWN: move(filelist::cursor_down); break;
    case display::KEY_HOME_CLR: mark_all(); break;
    // The step comes first, so with an empty queue the entry just reached is the one played.
    case display::KEY_F1: move(filelist::step_prev); play_here(); break;
    case display::KEY_F2: move(filelist::step_next); play_here(); break;
    case display::KEY_F3: drivers::mxdrv_fade(); break;
    case display::KEY_F6: open_screens(screens::NextScreen::SCREEN_CONTROLLER); break;
    case display::KEY_F7: open_screens(screens::NextScreen::SCREEN_DEVICES); break;
    case display::KEY_F8: open_screens(screens::NextScreen::SCREEN_SETUP); break;
    default: break;
  }
}

}  // namespace

void preview_if_caps() {
  if (display::read_shift() & display::SHIFT_CAPS) filelist::preview_title(file_list.cursor);
}

void end_of_song_test() {
  if (drivers::mxdrv_work_byte(drivers::MXDRV_WORK_END_FLAG) <= END_FLAG_LIMIT) return;
  drivers::mxdrv_stop();
  screens::meters_reset();
  // Cleared so that the next pass does not take the same ending for a new one.
  drivers::mxdrv_set_work_byte(drivers::MXDRV_WORK_END_FLAG, 0);
}

void redraw_list() {
  filelist::draw_page(file_list.page_start, filelist::visible_end());
  if (file_list.count != 0) filelist::draw_cursor(file_list.cursor);
}

uint16_t polling_pass() {
  end_of_song_test();
  screens::refresh_tempo();
  screens::bench_tick();
  return display::read_key();
}

void main_loop() {
  enter();
  while (!quit) {
    uint16_t key = polling_pass();
    // No key was waiting; going round again keeps the end-of-song test and the tempo display
    // running.
    if (key == 0) continue;
    command(key, display::read_shift());
  }
  leave();
}

}  // namespace app
