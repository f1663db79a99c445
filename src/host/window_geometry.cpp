/*
 * Works out the picture's size and place in whole dots, from its shape at scale 1.
 */
#include "host/window_geometry.h"

#include <algorithm>
#include <cstdint>

#include "host/screen_image.h"

namespace host {

SDL_Point picture_size(unsigned scale, Aspect aspect) {
  int height = aspect == Aspect::MONITOR ? SCREEN_HEIGHT * 6 / 5 : SCREEN_HEIGHT;
  return {int(scale) * SCREEN_WIDTH, int(scale) * height};
}

unsigned fitting_scale(unsigned asked, SDL_Point room, Aspect aspect) {
  SDL_Point one = picture_size(1, aspect);
  // Whole division rounds down: a room of 1500 x 900 gives 2 for square dots (900 / 400), 1 for
  // the monitor's (900 / 480).
  unsigned fits = unsigned(std::max(1, std::min(room.x / one.x, room.y / one.y)));
  return asked == 0 ? fits : std::min(asked, fits);
}

SDL_Rect picture_place(SDL_Point output, Aspect aspect, bool any_size) {
  SDL_Point one = picture_size(1, aspect);
  SDL_Point size = picture_size(fitting_scale(0, output, aspect), aspect);
  if (any_size) {
    // The whole width, or the whole height, whichever the shape reaches first.
    if (int64_t(output.x) * one.y <= int64_t(output.y) * one.x) {
      size = {output.x, int(int64_t(output.x) * one.y / one.x)};
    } else {
      // At 1920 x 1080 the monitor's shape becomes 1440 x 1080, placed at x 240.
      size = {int(int64_t(output.y) * one.x / one.y), output.y};
    }
    // A very thin output can round a side to 0.
    size = {std::max(size.x, 1), std::max(size.y, 1)};
  }
  return {(output.x - size.x) / 2, (output.y - size.y) / 2, size.x, size.y};
}

}  // namespace host
