// While CAPS is locked the message line follows the cursor on every move of a key:
// SPACE's move right and the steps of f·1 and f·2 as well as the arrows. Without CAPS
// these keys leave the line as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "display/text.h"
#include "filelist/list_page.h"
#include "screens/now_playing.h"
#include "selector_session.h"

namespace app {
namespace {

constexpr Area WHOLE_SCREEN{0, 0, 640, 400};

struct Shot {
  ListLook look;
  std::string screen;
};

// The selector in A:\SUB, whose list is "<UP DIR>", INNER, S1.MDX, S2.MDX (indices 0 to
// 3), run through the keys ("caps" is a press of CAPS, which locks or unlocks it), and
// the screen after the last of them.
Shot after(const std::string& keys) {
  SelectorSession s;
  s.a.add_folder("SUB/INNER");
  s.a.add_file("SUB/S1.MDX", "Song one\r\n\x1A");
  s.a.add_file("SUB/S2.MDX", "Song two\r\n\x1A");
  s.config.start = "A:\\SUB";
  std::istringstream words(keys);
  for (std::string word; words >> word;) {
    if (word == "caps") {
      s.at_next([&s] { s.m->keyboard().toggle_caps(); });
    } else {
      s.press(word);
    }
  }
  Shot shot;
  s.look(shot.look).at_next([&] { shot.screen = picture(*s.m, WHOLE_SCREEN); });
  s.press("ESC").run();
  return shot;
}

std::string message(const char* text) {
  return drawn_alone([text] { display::put_message(display::COLOUR_WHITE, text); }, MESSAGE_LINE);
}

// The screen with an area left out.
std::string without(std::string screen, Area area) {
  const size_t row_chars = WHOLE_SCREEN.right + 1;  // with the row's '\n'
  const size_t left_out = size_t(area.right - area.left);
  for (int y = area.top; y < area.bottom; ++y) screen.replace(y * row_chars + size_t(area.left), left_out, left_out, '?');
  return screen;
}

// The screen but for the mark character of one cell and the bench counter, which counts
// the polling passes and so how long each command took.
std::string aside_mark_and_bench(const std::string& screen, uint16_t index) {
  const int left = 8 * filelist::cell_text_column(index), top = filelist::cell_text_row(index);
  const Area bench{8 * screens::INFO_BENCH_COLUMN, screens::INFO_ROW, 8 * (screens::INFO_BENCH_COLUMN + 4),
                   screens::INFO_ROW + 16};
  return without(without(screen, {left, top, left + 8, top + 16}), bench);
}

struct SpaceCase {
  const char* name;
  const char* keys;  // to the entry SPACE is pressed on
  uint16_t from;
  uint16_t to;
  const char* title;
};

class SpaceUnderCaps : public testing::TestWithParam<SpaceCase> {};

// SPACE marks a song (nothing on a folder) and moves on as → does: the same cursor,
// message line and screen, the mark aside.
TEST_P(SpaceUnderCaps, MovesAndPreviewsAsRightDoes) {
  const SpaceCase& c = GetParam();
  const Shot space = after(std::string(c.keys) + " SPACE");
  const Shot right = after(std::string(c.keys) + " RIGHT");

  EXPECT_EQ(space.look.list.cursor, c.to);
  EXPECT_EQ(right.look.list.cursor, c.to);
  EXPECT_EQ(space.look.message_line, message(c.title));
  EXPECT_EQ(aside_mark_and_bench(space.screen, c.from), aside_mark_and_bench(right.screen, c.from));
}

INSTANTIATE_TEST_SUITE_P(Entries, SpaceUnderCaps,
                         testing::Values(SpaceCase{"OnAFolder", "caps RIGHT", 1, 2, "Song one"},
                                         SpaceCase{"OnASong", "caps RIGHT RIGHT", 2, 3, "Song two"},
                                         SpaceCase{"BackToUpDir", "caps RIGHT RIGHT RIGHT", 3, 0, ""}),
                         [](const testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

struct LineCase {
  const char* name;
  const char* keys;
  uint16_t cursor;
  const char* title;  // the message line after the keys
};

class MessageLine : public testing::TestWithParam<LineCase> {};

TEST_P(MessageLine, AfterTheKeys) {
  const LineCase& c = GetParam();
  const Shot shot = after(c.keys);

  EXPECT_EQ(shot.look.list.cursor, c.cursor);
  EXPECT_EQ(shot.look.message_line, message(c.title));
}

// The line shows S1's title before the last key. Under CAPS a step onto a folder or
// "<UP DIR>" clears it; without CAPS SPACE and the steps leave it.
INSTANTIATE_TEST_SUITE_P(
    Moves, MessageLine,
    testing::Values(LineCase{"F1OntoAFolder", "caps RIGHT RIGHT F1", 1, ""},
                    LineCase{"F1OntoUpDir", "caps RIGHT RIGHT caps LEFT caps F1", 0, ""},
                    LineCase{"F2OntoAFolder", "caps RIGHT RIGHT caps LEFT LEFT caps F2", 1, ""},
                    LineCase{"SpaceWithoutCaps", "caps RIGHT RIGHT caps SPACE", 3, "Song one"},
                    LineCase{"F1WithoutCaps", "caps RIGHT RIGHT caps F1", 1, "Song one"},
                    LineCase{"F2WithoutCaps", "caps RIGHT RIGHT caps LEFT LEFT F2", 1, "Song one"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
