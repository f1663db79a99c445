#include "app/navigation.h"

#include <cstring>

#include "app/main_loop.h"
#include "display/keyboard.h"
#include "filelist/dir_history.h"
#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "filelist/play_queue.h"
#include "filelist/scan.h"
#include "runtime/dos.h"

namespace app {

uint8_t start_drive = 0;
char drive_entry_path[67] = {};

namespace {

using filelist::file_list;

constexpr uint16_t AX_NOT_DISK_ERROR = 0x8000;
// Keypad 0 counts as the character after "9", so that it stands for J:.
constexpr uint8_t KEYPAD_0_CHARACTER = 0x3A;
constexpr uint8_t FIRST_DRIVE_CHARACTER = '1';

// "X:\" and the current directory of the current drive.
void read_current_path(char (&path)[67]) {
  uint8_t drive = runtime::dos::current_drive();
  path[0] = char('A' + drive);
  path[1] = ':';
  path[2] = '\\';
  char directory[64];
  if (runtime::dos::getcwd(0, directory) != 0) directory[0] = 0;
  size_t length = strnlen(directory, sizeof directory - 1);
  std::memcpy(path + 3, directory, length);
  path[3 + length] = 0;
}

// The directory just made current, read afresh; marks and the queue go with the old
// list.
void rescan() {
  filelist::scan_directory();
  filelist::queue_clear();
}

void show_from_top() {
  file_list.cursor = 0;
  file_list.page_start = 0;
  show_new_list();
}

}  // namespace

void install_critical_error_handler() {
  runtime::dos::set_critical_error_handler([](uint16_t ax, uint16_t) {
    return runtime::dos::critical_return((ax & AX_NOT_DISK_ERROR) ? 2 : 0);
  });
}

void remember_directories() {
  start_drive = runtime::dos::current_drive();
  read_current_path(drive_entry_path);
}

void restore_directories() {
  runtime::dos::chdir(drive_entry_path);
  runtime::dos::select_drive(start_drive);
}

// The same drawing as the list's redraw after a panel screen.
void show_new_list() { redraw_list(); }

void enter_directory() {
  runtime::dos::chdir(file_list.entries[file_list.cursor].name);
  rescan();
  filelist::history_push(file_list.page_start, file_list.cursor);
  show_from_top();
}

void leave_directory() {
  runtime::dos::chdir("..");
  rescan();
  filelist::HistoryPair back = filelist::history_pop();
  // The parent may have lost entries while the user was below it: an entry past its
  // end becomes its last one, shown on its page.
  if (back.cursor >= file_list.count) {
    back.cursor = file_list.count == 0 ? 0 : uint16_t(file_list.count - 1);
    back.page_start = uint16_t(back.cursor - back.cursor % filelist::PAGE_ENTRIES);
  }
  file_list.page_start = back.page_start;
  file_list.cursor = back.cursor;
  show_new_list();
}

void back_key() {
  if (file_list.count != 0) leave_directory();
}

void goto_root() {
  if (file_list.count == 0 || (file_list.entries[0].flags & filelist::KIND_MASK) != filelist::KIND_PARENT) return;
  runtime::dos::chdir("\\");
  filelist::history_reset();
  rescan();
  show_from_top();
}

void change_drive(uint8_t drive) {
  runtime::dos::chdir(drive_entry_path);
  runtime::dos::select_drive(drive);
  read_current_path(drive_entry_path);
  filelist::history_reset();
  rescan();
  show_from_top();
  if (file_list.count != 0) preview_if_caps();
}

bool is_drive_key(uint8_t scan) {
  switch (scan) {
    case display::KEY_KEYPAD_1: case display::KEY_KEYPAD_2: case display::KEY_KEYPAD_3:
    case display::KEY_KEYPAD_4: case display::KEY_KEYPAD_5: case display::KEY_KEYPAD_6:
    case display::KEY_KEYPAD_7: case display::KEY_KEYPAD_8: case display::KEY_KEYPAD_9:
    case display::KEY_KEYPAD_0: return true;
    default: return false;
  }
}

uint8_t keypad_drive(uint16_t key_word) {
  uint8_t character = display::scan_code(key_word) == display::KEY_KEYPAD_0 ? KEYPAD_0_CHARACTER : uint8_t(key_word);
  return uint8_t(character - FIRST_DRIVE_CHARACTER);
}

}  // namespace app
