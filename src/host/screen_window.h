#pragma once
// The window the PC-98 screen is shown in: 640 x 400 dots scaled by a whole number,
// as large as the window allows, centred on black (so the aspect stays whatever size
// the user gives the window).

#include <SDL_render.h>
#include <SDL_video.h>

#include <stdexcept>
#include <vector>

#include "host/screen_image.h"

namespace host {

// No display to open a window on; the message says why.
struct NoDisplay : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScreenWindow {
 public:
  // Starts SDL's video and opens the window, 640 * scale by 400 * scale (or the whole
  // screen); NoDisplay when that cannot be done.
  ScreenWindow(unsigned scale, bool fullscreen);
  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // Shows the frame (00RRGGBBh dots).
  void show(const std::vector<uint32_t>& frame);
  // Draws the shown frame again (after the window was uncovered or resized).
  void redraw();
  // What the window shows of the frame, taken back from the screen: one dot per PC-98
  // dot, RGB, as a screenshot holds it.
  std::vector<uint8_t> picture();

 private:
  // The frame's place in the window: the largest whole scale that fits, centred.
  SDL_Rect picture_rect() const;
  void draw();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace host
