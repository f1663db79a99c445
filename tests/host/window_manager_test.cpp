// The window under a window manager (openbox) whose panels leave less of the screen to
// windows than the screen: the window opens at the largest whole scale at which it fits
// the manager's work area together with the frame the manager gives it, centred there;
// the whole screen is the manager's full-screen state, the picture as large as its
// shape allows; Alt+Enter goes there and back; the title shows the playing song.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/screen_window.h"
#include "host_fixture.h"

// Last: it brings in Xlib, whose macros would reach into the headers above.
#include <X11/Xatom.h>
#include "x_display.h"

namespace host {
namespace {

using WindowManager = ScratchFolder;

// The 32-bit items of a property (a window's, or the root's).
std::vector<long> items(Display* display, ::Window window, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* bytes = nullptr;
  std::vector<long> found;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actual, &format,
                         &count, &left, &bytes) == Success &&
      bytes && format == 32) {
    const long* values = reinterpret_cast<const long*>(bytes);
    found.assign(values, values + count);
  }
  if (bytes) XFree(bytes);
  return found;
}

// Polls `done` every 10 ms for at most a minute; whether it came true.
template <typename Done>
bool within_a_minute(Done done) {
  for (int tries = 0; tries < 6000; ++tries) {
    if (done()) return true;
    usleep(10'000);
  }
  return done();
}

// A private X server with openbox on it, its work area `usable` (panels' room given as
// openbox's margins, which it takes off the work area as it does a panel's strut).
class Desktop {
 public:
  Desktop(const std::string& folder, const char* screen, SDL_Rect usable, SDL_Point size) : size_(size) {
    name_ = test_support::start_xvfb(screen, server_);
    if (name_.empty()) return;
    const std::string config = folder + "/rc.xml";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                          << "<margins><top>" << usable.y << "</top><bottom>" << size.y - usable.y - usable.h
                          << "</bottom><left>" << usable.x << "</left><right>" << size.x - usable.x - usable.w
                          << "</right></margins></openbox_config>\n";
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return;
    manager_ = fork();
    if (manager_ == 0) {
      setenv("DISPLAY", name_.c_str(), 1);
      // Its log and session files go with the scratch folder, not into the user's home.
      setenv("XDG_CACHE_HOME", folder.c_str(), 1);
      execlp("openbox", "openbox", "--config-file", config.c_str(), nullptr);
      _exit(127);
    }
    const std::vector<long> wanted{usable.x, usable.y, usable.w, usable.h};
    ready_ = within_a_minute([&] {
      std::vector<long> area = items(display_, DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL);
      return area.size() >= 4 && std::vector<long>(area.begin(), area.begin() + 4) == wanted;
    });
  }
  ~Desktop() {
    if (display_) XCloseDisplay(display_);
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
    if (server_ > 0) test_support::stop_xvfb(server_);
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The server runs, openbox manages it and has set the work area.
  bool ready() const { return ready_; }
  const std::string& name() const { return name_; }
  Display* display() const { return display_; }

  // The window openbox manages whose title starts with HERVO, once it is shown; 0 when
  // none is within a minute.
  ::Window hervo() const {
    ::Window found = 0;
    within_a_minute([&] {
      for (long client : items(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW)) {
        XWindowAttributes attributes{};
        if (title_of(display_, ::Window(client)).starts_with("HERVO") &&
            XGetWindowAttributes(display_, ::Window(client), &attributes) && attributes.map_state == IsViewable) {
          found = ::Window(client);
        }
      }
      return found != 0;
    });
    return found;
  }

  // The window with its frame, on the screen.
  SDL_Rect framed(::Window window) const {
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child)) {
      return {};
    }
    std::vector<long> frame = items(display_, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    frame.resize(4);  // left, right, top, bottom
    return {x - int(frame[0]), y - int(frame[2]), attributes.width + int(frame[0] + frame[1]),
            attributes.height + int(frame[2] + frame[3])};
  }
  SDL_Point client_size(::Window window) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
  }
  bool fullscreen(::Window window) const {
    Atom full = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    for (long state : items(display_, window, "_NET_WM_STATE", XA_ATOM)) {
      if (Atom(state) == full) return true;
    }
    return false;
  }
  // The window is as wanted: windowed at `size` with its frame inside `usable`, or on
  // the whole screen in the manager's full-screen state; waited for.
  bool windowed(::Window window, SDL_Point size, SDL_Rect usable) const {
    return within_a_minute([&] {
      SDL_Rect frame = framed(window);
      SDL_Point client = client_size(window);
      return !fullscreen(window) && client.x == size.x && client.y == size.y && frame.x >= usable.x &&
             frame.y >= usable.y && frame.x + frame.w <= usable.x + usable.w && frame.y + frame.h <= usable.y + usable.h;
    });
  }
  bool whole_screen(::Window window) const {
    return within_a_minute([&] {
      SDL_Rect frame = framed(window);
      return fullscreen(window) && frame.x == 0 && frame.y == 0 && frame.w == size_.x && frame.h == size_.y;
    });
  }

 private:
  SDL_Point size_;
  std::string name_;
  pid_t server_ = -1, manager_ = -1;
  Display* display_ = nullptr;
  bool ready_ = false;
};

struct Screen {
  const char* xvfb;
  SDL_Point size;
  SDL_Rect usable;  // what openbox leaves to windows
};
// A panel at the bottom; at 1920 x 1080 one at the top as well, and with the frame the
// 4:3 picture at scale 2 (960 high) no longer fits.
const Screen SMALL{"1366x768x24", {1366, 768}, {0, 0, 1366, 736}};
const Screen LARGE{"1920x1080x24", {1920, 1080}, {0, 24, 1920, 960}};

struct Case {
  const Screen& screen;
  unsigned scale;
  Aspect aspect;
  unsigned opened;       // the scale it opens at
  SDL_Rect fullscreen;   // the picture on the whole screen
};

TEST_F(WindowManager, OpensFramedWithinTheWorkAreaAndFillsTheScreenKeepingItsShape) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  for (const Case& c : {
           Case{SMALL, 0, Aspect::SQUARE, 1, {69, 0, 1228, 768}},
           Case{SMALL, 0, Aspect::MONITOR, 1, {171, 0, 1024, 768}},
           Case{SMALL, 3, Aspect::SQUARE, 1, {69, 0, 1228, 768}},
           Case{LARGE, 0, Aspect::SQUARE, 2, {96, 0, 1728, 1080}},
           Case{LARGE, 0, Aspect::MONITOR, 1, {240, 0, 1440, 1080}},
           Case{LARGE, 2, Aspect::MONITOR, 1, {240, 0, 1440, 1080}},
       }) {
    SCOPED_TRACE(std::string(c.screen.xvfb) + " scale " + std::to_string(c.scale) +
                 (c.aspect == Aspect::MONITOR ? " 4:3" : " 1:1"));
    Desktop desktop(path(""), c.screen.xvfb, c.screen.usable, c.screen.size);
    ASSERT_TRUE(desktop.ready()) << "Xvfb or openbox did not start";
    setenv("DISPLAY", desktop.name().c_str(), 1);
    {
      ScreenWindow window(c.scale, c.aspect, false);
      EXPECT_EQ(window.scale(), c.opened);
      const SDL_Point size = picture_size(c.opened, c.aspect);
      ::Window shown = desktop.hervo();
      ASSERT_NE(shown, 0u);
      EXPECT_TRUE(desktop.windowed(shown, size, c.screen.usable));

      window.toggle_fullscreen();
      EXPECT_TRUE(desktop.whole_screen(shown));
      settled_size(window, c.screen.size);
      SDL_Rect full = window.picture_rect();
      EXPECT_EQ(full.x, c.fullscreen.x);
      EXPECT_EQ(full.y, c.fullscreen.y);
      EXPECT_EQ(full.w, c.fullscreen.w);
      EXPECT_EQ(full.h, c.fullscreen.h);

      window.toggle_fullscreen();
      EXPECT_TRUE(desktop.windowed(shown, size, c.screen.usable));
      settled_size(window, size);
      EXPECT_EQ(window.picture_rect().w, size.x);
    }
  }
  setenv("DISPLAY", display.c_str(), 1);
}

// The whole program: Alt+Enter typed on the X server goes to the whole screen and back,
// and the title names the song MXDRV plays.
TEST_F(WindowManager, AltEnterTogglesTheWholeScreenAndTheTitleShowsTheSong) {
  if (!std::getenv("HERVO_WINDOW_CHECK")) GTEST_SKIP() << "needs a display: scripts/window-check runs it";
  const std::string song = std::string(HERVO_SOURCE_DIR) + "/demo/CASTLE.MDX";
  for (const Screen* screen : {&SMALL, &LARGE}) {
    SCOPED_TRACE(screen->xvfb);
    Desktop desktop(path(""), screen->xvfb, screen->usable, screen->size);
    ASSERT_TRUE(desktop.ready()) << "Xvfb or openbox did not start";
    Started hervo = start(path(""), {HERVO_EXECUTABLE, "--mute", "--mxdrv-preload", song, "--dump", "d.json"},
                          desktop.name());
    ::Window shown = desktop.hervo();
    ASSERT_NE(shown, 0u) << read("err.txt");
    const SDL_Point size = picture_size(screen == &LARGE ? 2 : 1, Aspect::SQUARE);
    EXPECT_TRUE(desktop.windowed(shown, size, screen->usable));

    const std::string keys = "DISPLAY=" + desktop.name() + " xdotool windowfocus --sync " + std::to_string(shown) +
                             " key alt+Return";
    ASSERT_EQ(std::system(keys.c_str()), 0);
    EXPECT_TRUE(desktop.whole_screen(shown));
    ASSERT_EQ(std::system(keys.c_str()), 0);
    EXPECT_TRUE(desktop.windowed(shown, size, screen->usable));

    std::string title;
    within_a_minute([&] { return (title = title_of(desktop.display(), shown)).starts_with("HERVO - "); });
    kill(hervo.pid, SIGTERM);
    EXPECT_EQ(hervo.wait(), 128 + SIGTERM) << read("err.txt");
    std::string playing = read_json("d.json")["mxdrv"]["title"];
    ASSERT_FALSE(playing.empty());
    EXPECT_EQ(title, "HERVO - " + playing);
  }
}

}  // namespace
}  // namespace host
