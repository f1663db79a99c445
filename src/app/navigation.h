#pragma once
// The current drive and directory: the commands that move the list to another
// directory or drive, where the selector found each drive, and the critical-error
// handler that keeps DOS from asking when a drive is not ready.

#include <cstdint>

namespace app {

// The drive that was current at the main loop's start, and the full path ("A:\PATH")
// of the current drive when the selector came to it.
extern uint8_t start_drive;
extern char drive_entry_path[67];

// Every failed disk access fails its DOS call at once, without a question.
void install_critical_error_handler();
// At the main loop's start: the start drive and the directory at drive entry.
void remember_directories();
// The last step of the way out: the current drive back in its directory at drive
// entry, then the start drive selected again.
void restore_directories();

// The list of a new directory: its first page from `page_start`, the cursor box on it.
void show_new_list();

// RETURN on a directory: into it, remembering the page and entry it was entered from.
void enter_directory();
// RETURN on "<UP DIR>" and BS: up to the parent, back on the page and entry the
// directory was entered from (the first entry when that is not known).
void leave_directory();
// BS: leave_directory, unless the list is empty.
void back_key();
// ¥: straight to the root, forgetting the way down; nothing in a root directory.
void goto_root();
// The drive being left goes back to its directory at drive entry, then drive `drive`
// (0 = A:) is current and its list is shown. A drive DOS does not have leaves the
// current one, whose list is read again.
void change_drive(uint8_t drive);
// The keypad's digits choose drives A: to J:.
bool is_drive_key(uint8_t scan);
// The drive a keypad key stands for: its character minus "1", keypad 0 as J:.
uint8_t keypad_drive(uint16_t key_word);

// The drive selector in the list panel: a drive number 0-25, or NO_DRIVE when the user
// left it with ESC.
constexpr int NO_DRIVE = -1;
int select_drive();
// L: the drive selector, then the chosen drive, or the list again as it was.
void choose_drive();

}  // namespace app
