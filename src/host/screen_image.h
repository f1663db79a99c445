#pragma once
// What the monitor shows: the graphics screen in its palette colours with the text
// layer over it, as 640 x 400 RGB dots.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace host {

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 400;
constexpr size_t SCREEN_DOTS = size_t(SCREEN_WIDTH) * SCREEN_HEIGHT;

// Each dot as 00RRGGBBh, row by row: what the window shows.
void render_frame(machine::Machine& machine, std::span<uint32_t, SCREEN_DOTS> xrgb);
// RGB, 3 bytes a dot, row by row: what a screenshot holds.
std::vector<uint8_t> render_screen(machine::Machine& machine);

// Everything the picture is made from (the planes, the text VRAM, the colours and the
// display switches), as bytes: when they are the same, so is the picture.
std::vector<uint8_t> screen_sources(machine::Machine& machine);

// The colour number 0-15 of each dot, row by row (the display switch aside).
std::vector<uint8_t> vram_dots(machine::Machine& machine);

}  // namespace host
