#pragma once
// The window's sizes: the PC-98 picture at a whole scale, with square dots or with the
// PC-98 monitor's dots (its 640 x 400 dots fill a 4:3 tube, so each dot is 1.2 times as
// tall as it is wide), and where the picture goes in a window or on a whole screen.

#include <SDL_rect.h>

namespace host {

enum class Aspect { SQUARE, MONITOR };

// The picture at `scale` times 640 dots wide: 400 * scale high, or 480 * scale for the
// monitor's shape.
SDL_Point picture_size(unsigned scale, Aspect aspect);

// The largest scale (at least 1) whose picture fits in `room`; no more than `asked`
// when that is not 0.
unsigned fitting_scale(unsigned asked, SDL_Point room, Aspect aspect);

// The picture's place in an output of `output` dots, centred: at the largest whole
// scale that fits, or (`any_size`, for a whole screen) at the largest size of its
// shape that fits.
SDL_Rect picture_place(SDL_Point output, Aspect aspect, bool any_size);

}  // namespace host
