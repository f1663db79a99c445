#include "host/screen_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/x_connection.h"
#include "host/x_frame.h"

namespace host {
namespace {

[[noreturn]] void no_display(const char* what) {
  throw NoDisplay(std::string(what) + ": " + SDL_GetError());
}

// SDL falls back on drivers that show nothing when it finds no display; they count
// only when asked for by name (SDL_VIDEODRIVER). Without a display to look for, SDL is
// not even asked: its probes would print lines of their own.
void start_video() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    throw NoDisplay("no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  // SIGINT and SIGTERM are the run's own (SignalStop), not SDL's quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) no_display("no display to open a window on");
  std::string driver = SDL_GetCurrentVideoDriver();
  if (!asked && (driver == "offscreen" || driver == "dummy")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw NoDisplay("no display to open a window on");
  }
  // On X the window's surface is X's own shared memory, not a texture of a renderer
  // that SDL would make for it (SDL_FRAMEBUFFER_ACCELERATION in the environment still
  // decides otherwise).
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

[[noreturn]] void cannot_draw(SDL_Window* window, SDL_Surface* frame) {
  std::string why = SDL_GetError();
  SDL_FreeSurface(frame);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  throw NoDisplay("cannot draw in a window: " + why);
}

}  // namespace

ScreenWindow::ScreenWindow(unsigned scale, Aspect aspect, bool fullscreen) : aspect_(aspect) {
  start_video();
  // The window opens on the first display; the usable area leaves out the panels (the
  // window manager's work area).
  if (SDL_GetDisplayUsableBounds(0, &usable_) != 0 || usable_.w <= 0 || usable_.h <= 0) {
    SDL_Point largest = picture_size(LARGEST_SCALE, aspect_);
    usable_ = {0, 0, largest.x, largest.y};
  }
  // Sized again with its frame once the window exists (place_in_usable).
  scale_ = fitting_scale(scale, {usable_.w, usable_.h}, aspect_);
  SDL_Point size = picture_size(scale_, aspect_);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                 (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("HERVO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    no_display("cannot open a window");
  }
  // Watched before it is shown: from then on the user may close the display.
  watch_x_connection(window_);
  SDL_Point smallest = picture_size(1, aspect_);
  SDL_SetWindowMinimumSize(window_, smallest.x, smallest.y);
  frame_ = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
  if (!frame_ || !SDL_GetWindowSurface(window_)) cannot_draw(window_, frame_);
  largest_ = largest_size();
  SDL_SetWindowMaximumSize(window_, largest_.x, largest_.y);
  // On the whole screen this is the window it goes back to.
  place_in_usable(scale);
  SDL_ShowWindow(window_);
  show(std::vector<uint32_t>(SCREEN_DOTS, 0));
}

void ScreenWindow::place_in_usable(unsigned asked) {
  FrameExtents frame = frame_extents(window_);
  SDL_Point room{usable_.w - frame.left - frame.right, usable_.h - frame.top - frame.bottom};
  scale_ = fitting_scale(asked, room, aspect_);
  SDL_Point size = picture_size(scale_, aspect_);
  SDL_SetWindowSize(window_, size.x, size.y);
  // The frame centred (a window manager puts the frame where a window not yet shown
  // asks to be); where even scale 1 does not fit, the title bar stays in the area.
  SDL_SetWindowPosition(window_, usable_.x + std::max(0, (room.x - size.x) / 2),
                        usable_.y + std::max(0, (room.y - size.y) / 2));
}

SDL_Point ScreenWindow::largest_size() const {
  SDL_Point largest = picture_size(LARGEST_SCALE, aspect_);
  SDL_Rect bounds{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
    largest = {std::min(largest.x, bounds.w), std::min(largest.y, bounds.h)};
  }
  SDL_Point smallest = picture_size(1, aspect_);
  return {std::max(largest.x, smallest.x), std::max(largest.y, smallest.y)};
}

void ScreenWindow::toggle_fullscreen() {
  if (lost()) return;
  if (!fullscreen()) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    // Without a window manager nothing else puts the window back as it was.
    SDL_SetWindowFullscreen(window_, 0);
    if (windowed_.w > 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }
  redraw();
}

bool ScreenWindow::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void ScreenWindow::set_title(const std::string& title) {
  if (!lost()) SDL_SetWindowTitle(window_, title.c_str());
}

SDL_Point ScreenWindow::size() const {
  SDL_Point size{};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

bool ScreenWindow::fit() {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width <= largest_.x && height <= largest_.y) return true;
  SDL_SetWindowSize(window_, std::min(width, largest_.x), std::min(height, largest_.y));
  SDL_GetWindowSize(window_, &width, &height);
  return width <= largest_.x && height <= largest_.y;
}

ScreenWindow::~ScreenWindow() {
  if (lost()) return;  // what was on the display went with it
  SDL_FreeSurface(frame_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ScreenWindow::show(const std::vector<uint32_t>& frame) {
  if (lost()) return;
  SDL_ConvertPixels(SCREEN_WIDTH, SCREEN_HEIGHT, SDL_PIXELFORMAT_RGB888, frame.data(),
                    SCREEN_WIDTH * int(sizeof(uint32_t)), frame_->format->format, frame_->pixels, frame_->pitch);
  redraw();
}

void ScreenWindow::redraw() {
  if (lost() || !fit() || !draw()) return;
  SDL_UpdateWindowSurface(window_);
}

std::vector<uint8_t> ScreenWindow::picture() {
  std::vector<uint8_t> rgb(SCREEN_DOTS * 3, 0);
  if (lost() || !fit() || !draw()) return rgb;
  SDL_UpdateWindowSurface(window_);
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  SDL_Rect rect = picture_rect();
  if (!surface || rect.w < SCREEN_WIDTH || rect.h < SCREEN_HEIGHT || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.w > surface->w || rect.y + rect.h > surface->h) {
    return rgb;
  }
  std::vector<uint32_t> dots(size_t(rect.w) * size_t(rect.h));
  const uint8_t* first = static_cast<const uint8_t*>(surface->pixels) + size_t(rect.y) * size_t(surface->pitch) +
                         size_t(rect.x) * surface->format->BytesPerPixel;
  if (SDL_ConvertPixels(rect.w, rect.h, surface->format->format, first, surface->pitch, SDL_PIXELFORMAT_RGB888,
                        dots.data(), rect.w * 4) != 0) {
    return rgb;
  }
  uint8_t* out = rgb.data();
  // Each PC-98 dot from the middle of the dots it is drawn on.
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    size_t row = size_t((2 * y + 1) * rect.h / (2 * SCREEN_HEIGHT));
    for (int x = 0; x < SCREEN_WIDTH; ++x, out += 3) {
      size_t column = size_t((2 * x + 1) * rect.w / (2 * SCREEN_WIDTH));
      uint32_t dot = dots[row * size_t(rect.w) + column];
      out[0] = uint8_t(dot >> 16);
      out[1] = uint8_t(dot >> 8);
      out[2] = uint8_t(dot);
    }
  }
  return rgb;
}

SDL_Rect ScreenWindow::picture_rect() const {
  SDL_Point output{};
  SDL_GetWindowSizeInPixels(window_, &output.x, &output.y);
  return picture_place(output, aspect_, fullscreen());
}

bool ScreenWindow::draw() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_Rect rect = picture_rect();
  SDL_BlitScaled(frame_, nullptr, surface, &rect);
  return true;
}

}  // namespace host
