#include "app/navigation.h"

#include <algorithm>
#include <cstring>

#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "runtime/dos.h"

namespace app {

uint8_t start_drive = 0;
char drive_entry_path[67] = {};

namespace {

constexpr uint16_t AX_NOT_DISK_ERROR = 0x8000;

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

void show_new_list() {
  filelist::FileList& list = filelist::file_list;
  filelist::draw_page(list.page_start, uint16_t(std::min<int>(list.page_start + filelist::PAGE_ENTRIES, list.count)));
  if (list.count != 0) filelist::draw_cursor(list.cursor);
}

}  // namespace app
