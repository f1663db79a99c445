#pragma once
// The current drive and directory: where the selector found each drive, and the
// critical-error handler that keeps DOS from asking when a drive is not ready.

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

}  // namespace app
