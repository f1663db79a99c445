#pragma once
// Handing a KDD file to the outside player KMXP through the command interpreter.

#include <cstdint>

namespace song {

// Runs "KMXP -N NAME" with the graphics screen cleared and the meter hook and ZINDO's
// state as they were before the selector, then builds the main screen and the list
// page again with the cursor box on `index`.
void run_outside_player(const char* kdd_name, uint16_t index, uint16_t count, uint16_t page_start,
                        uint16_t page_end);

}  // namespace song
