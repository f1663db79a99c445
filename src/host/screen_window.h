#pragma once
// The window the PC-98 screen is shown in: 640 x 400 dots scaled by a whole number,
// as large as the window allows, centred on black (so the aspect stays whatever size
// the user gives the window); on the whole screen, as large as its shape allows.
//
// The picture is scaled into the window's own surface, which SDL puts on X through
// shared memory: that is ready as soon as the window is, where a renderer of SDL's
// first loads the GL driver, which takes longer than all the rest of hervo's start.
// Scaling by a whole number costs about a millisecond a picture (a few on a 4K
// screen), and only a changed picture is drawn.

#include <SDL_surface.h>
#include <SDL_video.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/screen_image.h"
#include "host/window_geometry.h"
#include "host/x_connection.h"

namespace host {

// No display to open a window on; the message says why.
struct NoDisplay : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScreenWindow {
 public:
  // Starts SDL's video and opens the window at `scale` (0: the largest) as far as it
  // fits the display's usable area, or on the whole screen; NoDisplay when that cannot
  // be done.
  ScreenWindow(unsigned scale, Aspect aspect, bool fullscreen);
  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // Shows the frame (00RRGGBBh dots).
  void show(const std::vector<uint32_t>& frame);
  // Draws the shown frame again (after the window was uncovered or resized). A window
  // made larger than the display shows is first made smaller again, and nothing is
  // drawn while it is still too large.
  void redraw();
  // What the window shows of the frame, taken back from the screen: one dot per PC-98
  // dot, RGB, as a screenshot holds it. Not once the display is lost.
  std::vector<uint8_t> picture();
  // The connection to the display broke: nothing is shown any more, and the window and
  // its surface are left as they are (there is no one to tell).
  bool lost() const { return x_connection_lost(); }

  // The scale the window was opened at.
  unsigned scale() const { return scale_; }
  // From the window to the whole screen, or back to the window as it was.
  void toggle_fullscreen();
  bool fullscreen() const;
  // The window's title, UTF-8.
  void set_title(const std::string& title);
  // The window's size, and the frame's place in it (centred: the largest whole scale
  // that fits, or on the whole screen, the largest size of its shape).
  SDL_Point size() const;
  SDL_Rect picture_rect() const;

 private:
  // The frame centred on black in the window's surface; false when there is no surface.
  bool draw();
  // The largest window the display shows, and at most LARGEST_SCALE times the PC-98
  // screen.
  SDL_Point largest_size() const;
  // Brings the window back within largest_; false while it is still larger.
  bool fit();
  // Sizes the window at the largest scale, up to `asked` (0: any), at which it fits the
  // usable area with the frame its window manager gives it, and centres it there.
  void place_in_usable(unsigned asked);

  static constexpr int LARGEST_SCALE = 16;

  Aspect aspect_;
  unsigned scale_ = 1;
  SDL_Window* window_ = nullptr;
  SDL_Surface* frame_ = nullptr;  // the shown frame, 640 x 400
  SDL_Point largest_{};
  SDL_Rect usable_{};
  SDL_Rect windowed_{};  // the window's place before it went to the whole screen
};

}  // namespace host
