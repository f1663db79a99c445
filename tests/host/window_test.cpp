// The hervo program in window mode, run as a person runs it: with no display it says
// so, and on a display (scripts/window-check runs this under xvfb-run) it shows the
// main screen with the library's list, as the headless runner draws it, and ends
// with 0 on ESC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "host/scripted_run.h"
#include "host_fixture.h"

namespace host {
namespace {

using Window = ScratchFolder;

TEST_F(Window, WithoutADisplaySaysSoInOneLineAndPointsToHeadless) {
  EXPECT_EQ(hervo("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--keys ESC"), STATUS_UNUSABLE);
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
  EXPECT_EQ(hervo("", "--headless --drive 'A=" + library + "' --keys 'wait:1000 shot:headless.png'"), 3);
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

}  // namespace
}  // namespace host
