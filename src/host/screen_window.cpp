#include "host/screen_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/x_connection.h"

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
}

}  // namespace

ScreenWindow::ScreenWindow(unsigned scale, bool fullscreen) {
  start_video();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                 (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow("HERVO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(SCREEN_WIDTH * scale),
                             int(SCREEN_HEIGHT * scale), flags);
  if (!window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    no_display("cannot open a window");
  }
  // Watched before it is shown: from then on the user may close the display.
  watch_x_connection(window_);
  SDL_SetWindowMinimumSize(window_, SCREEN_WIDTH, SCREEN_HEIGHT);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                 SCREEN_HEIGHT);
  }
  if (!texture_) {
    std::string why = SDL_GetError();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw NoDisplay("cannot draw in a window: " + why);
  }
  largest_ = largest_size();
  SDL_SetWindowMaximumSize(window_, largest_.x, largest_.y);
  SDL_ShowWindow(window_);
  show(std::vector<uint32_t>(SCREEN_DOTS, 0));
}

SDL_Point ScreenWindow::largest_size() const {
  SDL_Point largest{SCREEN_WIDTH * LARGEST_SCALE, SCREEN_HEIGHT * LARGEST_SCALE};
  SDL_Rect bounds{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
    largest = {std::min(largest.x, bounds.w), std::min(largest.y, bounds.h)};
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) largest.x = std::min(largest.x, info.max_texture_width);
    if (info.max_texture_height > 0) largest.y = std::min(largest.y, info.max_texture_height);
  }
  return {std::max(largest.x, SCREEN_WIDTH), std::max(largest.y, SCREEN_HEIGHT)};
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
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void ScreenWindow::show(const std::vector<uint32_t>& frame) {
  if (lost()) return;
  SDL_UpdateTexture(texture_, nullptr, frame.data(), SCREEN_WIDTH * int(sizeof(uint32_t)));
  redraw();
}

void ScreenWindow::redraw() {
  if (lost() || !fit()) return;
  draw();
  SDL_RenderPresent(renderer_);
}

std::vector<uint8_t> ScreenWindow::picture() {
  // The back buffer is read before it is presented: after that its content is undefined.
  draw();
  SDL_Rect rect = picture_rect();
  std::vector<uint32_t> dots(size_t(rect.w) * size_t(rect.h));
  bool read = SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGB888, dots.data(), rect.w * 4) == 0;
  SDL_RenderPresent(renderer_);
  int scale = rect.w / SCREEN_WIDTH;
  std::vector<uint8_t> rgb(SCREEN_DOTS * 3, 0);
  if (!read || scale == 0) return rgb;
  uint8_t* out = rgb.data();
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x, out += 3) {
      uint32_t dot = dots[size_t(y * scale) * size_t(rect.w) + size_t(x * scale)];
      out[0] = uint8_t(dot >> 16);
      out[1] = uint8_t(dot >> 8);
      out[2] = uint8_t(dot);
    }
  }
  return rgb;
}

SDL_Rect ScreenWindow::picture_rect() const {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  int scale = std::max(1, std::min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT));
  int w = SCREEN_WIDTH * scale, h = SCREEN_HEIGHT * scale;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

void ScreenWindow::draw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect rect = picture_rect();
  SDL_RenderCopy(renderer_, texture_, nullptr, &rect);
}

}  // namespace host
