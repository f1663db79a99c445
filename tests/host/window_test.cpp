// The hervo program in window mode, run as a person runs it: with no display it says
// so, and on a display (scripts/window-check runs this under xvfb-run) it shows the
// main screen with the library's list, as the headless runner draws it, and ends
// with 0 on ESC; it keeps its window within what it can draw, and outlives the X
// server long enough to write its files.
#include <fcntl.h>
#include <SDL_events.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "host/screen_window.h"
#include "host/scripted_run.h"
#include "host_fixture.h"

// Last: it brings in Xlib, whose macros (None, Status, True) would reach into the
// headers above.
#include "x_display.h"

namespace host {
namespace {

using Window = ScratchFolder;

TEST_F(Window, WithoutADisplaySaysSoInOneLineAndPointsToHeadless) {
  EXPECT_EQ(hervo("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--keys ESC"), 64);
  std::string errors = read("err.txt");
  EXPECT_NE(errors.find("display"), std::string::npos) << errors;
  EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_EQ(read("out.txt"), "");
}

// The dots of a rectangle, x0 <= x < x1, y0 <= y < y1.
struct Area {
  const char* name;
  int x0, y0, x1, y1;
};

TEST_F(Window, OnADisplayShowsTheLibraryAndEndsWithEsc) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  const std::string library = std::string(HERVO_SOURCE_DIR) + "/demo";
  EXPECT_EQ(hervo("", "--headless --drive 'A=" + library + "' --keys 'wait:1000 shot:headless.png'"), 124);
  // The window finds the library by itself.
  EXPECT_EQ(hervo("", "--keys 'wait:1000 shot:window.png ESC'"), 0) << read("err.txt");
  EXPECT_NE(read("out.txt").find("HERVO"), std::string::npos) << read("out.txt");

  Png shown = read_png("window.png");
  Png drawn = read_png("headless.png");
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 400);
  // The list panel with the library's entries, the part blocks and the frame's top;
  // not the information line, whose bench counter goes with the passes.
  for (const Area& area : {Area{"list", 380, 64, 640, 372}, Area{"parts", 0, 64, 380, 372}, Area{"top", 0, 0, 640, 36}}) {
    std::set<std::array<uint8_t, 3>> colours;
    int differing = 0;
    for (int y = area.y0; y < area.y1; ++y) {
      for (int x = area.x0; x < area.x1; ++x) {
        colours.insert(shown.at(x, y));
        if (shown.at(x, y) != drawn.at(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << area.name;
    EXPECT_GE(colours.size(), 3u) << area.name << ": a blank area proves nothing";
  }
}

// --verbose: one line once the first picture is on screen, its phases adding up to the
// time it names.
TEST_F(Window, VerboseTellsHowLongTheStartTookToTheFirstPicture) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  EXPECT_EQ(hervo("", "--mute --verbose --keys 'wait:300 ESC'"), 0) << read("err.txt");
  std::string line = read("err.txt");
  ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
  const std::string opening = "hervo: first picture ";
  ASSERT_EQ(line.rfind(opening, 0), 0u) << line;
  double total = std::stod(line.substr(opening.size()));
  double sum = 0;
  size_t at = line.find(':', opening.size());
  for (const char* phase : {"loading", "options", "display", "machine", "sound", "program", "picture"}) {
    size_t named = line.find(std::string(" ") + phase + " ", at);
    ASSERT_NE(named, std::string::npos) << phase << ": " << line;
    sum += std::stod(line.substr(named + std::strlen(phase) + 2));
    at = named;
  }
  EXPECT_GT(total, 0) << line;
  // Each figure is rounded to 0.1 ms.
  EXPECT_NEAR(sum, total, 0.05 * 8) << line;
}

struct Geometry {
  const char* screen;
  unsigned scale;
  Aspect aspect;
  SDL_Point window;      // the window opened
  SDL_Rect fullscreen;   // the picture on the whole screen
};

// Without a window manager the usable area is the whole screen (none runs on these
// displays; window_manager_test.cpp has one).
TEST_F(Window, OpensAtTheLargestScaleThatFitsAndFillsTheScreenKeepingItsShape) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  for (const Geometry& c : {
           Geometry{"1366x768x24", 0, Aspect::SQUARE, {640, 400}, {69, 0, 1228, 768}},
           Geometry{"1366x768x24", 16, Aspect::SQUARE, {640, 400}, {69, 0, 1228, 768}},
           Geometry{"1366x768x24", 0, Aspect::MONITOR, {640, 480}, {171, 0, 1024, 768}},
           Geometry{"1920x1080x24", 0, Aspect::SQUARE, {1280, 800}, {96, 0, 1728, 1080}},
           Geometry{"1920x1080x24", 1, Aspect::SQUARE, {640, 400}, {96, 0, 1728, 1080}},
           Geometry{"1920x1080x24", 2, Aspect::MONITOR, {1280, 960}, {240, 0, 1440, 1080}},
       }) {
    SCOPED_TRACE(std::string(c.screen) + " scale " + std::to_string(c.scale));
    pid_t server = -1;
    const std::string name = test_support::start_xvfb(c.screen, server);
    ASSERT_FALSE(name.empty()) << "Xvfb did not start";
    setenv("DISPLAY", name.c_str(), 1);
    {
      ScreenWindow window(c.scale, c.aspect, false);
      SDL_Point size = settled_size(window, c.window);
      EXPECT_EQ(size.x, c.window.x);
      EXPECT_EQ(size.y, c.window.y);
      SDL_Rect placed = window.picture_rect();
      EXPECT_EQ(placed.w, c.window.x);
      EXPECT_EQ(placed.h, c.window.y);

      window.toggle_fullscreen();
      EXPECT_TRUE(window.fullscreen());
      SDL_Point screen{c.fullscreen.x * 2 + c.fullscreen.w, c.fullscreen.y * 2 + c.fullscreen.h};
      settled_size(window, screen);
      SDL_Rect full = window.picture_rect();
      EXPECT_EQ(full.x, c.fullscreen.x);
      EXPECT_EQ(full.y, c.fullscreen.y);
      EXPECT_EQ(full.w, c.fullscreen.w);
      EXPECT_EQ(full.h, c.fullscreen.h);
      // What it shows is still the screen dot for dot.
      EXPECT_EQ(window.picture().size(), SCREEN_DOTS * 3);

      window.toggle_fullscreen();
      EXPECT_FALSE(window.fullscreen());
      size = settled_size(window, c.window);
      EXPECT_EQ(size.x, c.window.x);
      EXPECT_EQ(size.y, c.window.y);
    }
    test_support::stop_xvfb(server);
  }
  setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(Window, AScaleBeyondTheScreenIsReducedWithANote) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  EXPECT_EQ(hervo("", "--mute --scale 16 --keys ESC"), 0) << read("err.txt");
  std::string errors = read("err.txt");
  EXPECT_NE(errors.find("--scale 16 does not fit the screen"), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_EQ(hervo("", "--mute --scale 1 --keys ESC"), 0);
  EXPECT_EQ(read("err.txt"), "");
}

// The title follows the song MXDRV plays: its title from the driver's memory.
TEST_F(Window, TheTitleShowsThePlayingSong) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  XSetErrorHandler(ignore_errors);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::string song = std::string(HERVO_SOURCE_DIR) + "/demo/CASTLE.MDX";
  Started hervo = start(path(""), {HERVO_EXECUTABLE, "--mute", "--mxdrv-preload", song, "--dump", "d.json"});
  ::Window window = hervo_window(display);
  ASSERT_NE(window, 0u) << read("err.txt");
  std::string title;
  for (int tries = 0; tries < 6000 && title.rfind("HERVO - ", 0) != 0; ++tries) {
    usleep(10'000);
    title = title_of(display, window);
  }
  XCloseDisplay(display);
  kill(hervo.pid, SIGTERM);
  EXPECT_EQ(hervo.wait(), 128 + SIGTERM) << read("err.txt");
  std::string playing = read_json("d.json")["mxdrv"]["title"];
  ASSERT_FALSE(playing.empty());
  EXPECT_EQ(title, "HERVO - " + playing);
}

// Another program (or a window manager) may make the window any size X allows.
TEST_F(Window, MadeLargerThanItCanDrawItComesBackWithinTheDisplay) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  XSetErrorHandler(ignore_errors);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Started hervo = start(path(""), {HERVO_EXECUTABLE, "--mute"});
  ::Window window = hervo_window(display);
  ASSERT_NE(window, 0u) << read("err.txt");
  // Past SDL's own first sizing of the window.
  sleep(1);
  XResizeWindow(display, window, 32767, 32767);
  XSync(display, False);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  XWindowAttributes attributes{};
  for (int tries = 0; tries < 6000; ++tries) {
    if (!XGetWindowAttributes(display, window, &attributes)) break;
    if (attributes.width <= screen_width && attributes.height <= screen_height) break;
    usleep(10'000);
  }
  EXPECT_LE(attributes.width, screen_width);
  EXPECT_LE(attributes.height, screen_height);
  EXPECT_GE(attributes.width, 640);
  XCloseDisplay(display);
  kill(hervo.pid, SIGTERM);
  EXPECT_EQ(hervo.wait(), 128 + SIGTERM) << read("err.txt");
}

// The X server goes away under a running window: the run ends as a stopped one does,
// with its files, and says what happened instead of Xlib's exit.
TEST_F(Window, ALostDisplayEndsTheRunWithItsFilesAndSaysSo) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  pid_t server = -1;
  const std::string name = test_support::start_xvfb("1024x768x24", server);
  ASSERT_FALSE(name.empty()) << "Xvfb did not start";

  Started hervo = start(path(""), {HERVO_EXECUTABLE, "--mute", "--wav", "a.wav", "--dump", "d.json", "--screenshot", "s.png"}, name);
  Display* display = XOpenDisplay(name.c_str());
  ASSERT_NE(display, nullptr);
  ASSERT_NE(hervo_window(display), 0u) << read("err.txt");
  // Our own connection goes first, or Xlib would end this test.
  XCloseDisplay(display);
  test_support::stop_xvfb(server);
  EXPECT_EQ(hervo.wait(), STATUS_UNUSABLE);
  // Ours is the last line; Xlib may have warned before it of extensions that a server
  // on its way out no longer offers.
  const std::string line = "hervo: lost the connection to the X display\n";
  std::string errors = read("err.txt");
  ASSERT_GE(errors.size(), line.size()) << errors;
  EXPECT_EQ(errors.substr(errors.size() - line.size()), line) << errors;
  EXPECT_EQ(errors.find("hervo:"), errors.size() - line.size()) << errors;
  EXPECT_EQ(read_json("d.json")["running"], true);
  EXPECT_EQ(read_png("s.png").width, 640);
  std::string wav = read("a.wav");
  ASSERT_GE(wav.size(), 80u);
  uint32_t data = 0;
  std::memcpy(&data, wav.data() + 76, 4);
  EXPECT_EQ(data, wav.size() - 80);
}

}  // namespace
}  // namespace host
