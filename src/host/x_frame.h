#pragma once
// The frame a window manager puts around a window (its title bar and borders), asked of
// it before the window is shown, so that the window opens at a size that fits the usable
// area frame and all.

#include <SDL_video.h>

namespace host {

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The frame the window manager will give `window` (not yet shown); none without a
// window manager, one that does not say, or off X.
FrameExtents frame_extents(SDL_Window* window);

}  // namespace host
