#pragma once
// What the monitor shows: the graphics screen in its palette colours with the text
// layer over it, as 640 x 400 RGB dots.

#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace host {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 400;

// RGB, 3 bytes a dot, row by row.
std::vector<uint8_t> render_screen(machine::Machine& machine);

// The colour number 0-15 of each dot, row by row (the display switch aside).
std::vector<uint8_t> vram_dots(machine::Machine& machine);

}  // namespace host
