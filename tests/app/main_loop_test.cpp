// The main loop on the machine: the main screen and list at entry, the mark commands,
// the part switches, and what the way out puts back.
#include <gtest/gtest.h>

#include <vector>

#include "filelist/file_list.h"
#include "machine/dos/dos.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/graphics.h"
#include "machine/zindo/zindo.h"
#include "screens/part_state.h"
#include "support/selector_run.h"

namespace app {
namespace {

using filelist::file_list;
using filelist::MARKED;
using filelist::play_queue;
using hervo::test::SelectorRun;
using machine::NS_PER_MS;

// These are PC-98 key codes, not characters: key 3 is 03h with or without SHIFT, so a test passes
// SHIFT separately.
constexpr uint8_t SCAN_3 = 0x03;
constexpr uint8_t SCAN_SPACE = 0x34;
constexpr uint8_t SCAN_LEFT = 0x3B;
constexpr uint8_t SCAN_HOME = 0x3E;

// Where the text and the cursor box of list cell k lie.
int cell_text_x(int k) { return 8 * (49 + 10 * (k % 3)); }
// Three cells make a row and rows lie 20 dots apart: cell 3 has its text at x 392, y 96.
int cell_text_y(int k) { return 76 + 20 * (k / 3); }

// Two directories, a KDD and three songs, in this order of modification time.
void songs_folder(SelectorRun& run) {
  run.folder.add_folder("SUB");
  run.folder.add_folder("ZOO");
  // The literal is split after \x1A because the A of ALPHA would otherwise be read as a further
  // digit of the hex escape.
  run.folder.add_file("PLAY.KDD", "text\x1A" "ALPHA");
  // GAMMA goes in before ALPHA and BETA, so a list in name order cannot come from the order of
  // adding.
  run.folder.add_file("GAMMA.MDX", "x");
  run.folder.add_file("ALPHA.MDX", "x");
  run.folder.add_file("BETA.MDX", "x");
}

// A copy of the indices in use, which keeps one moment's queue while the selector goes on changing
// play_queue.
std::vector<uint16_t> queue() { return {play_queue.indices, play_queue.indices + play_queue.length}; }

TEST(MainLoop, ShowsTheMainScreenAndTheSortedListWithTheCursorOnTheFirstEntry) {
  SelectorRun run;
  songs_folder(run);
  machine::Machine& m = run.machine();
  std::vector<uint8_t> tempo_field, cell_colours[4], box;
  // The dots are copied while the selector runs and judged after the run, when the main screen is
  // no longer up.
  run.at(500 * NS_PER_MS, [&] {
    tempo_field = run.dots(8 * 52, 43, 32, 16);
    for (int k = 0; k < 4; ++k) cell_colours[k] = run.dots(cell_text_x(k), cell_text_y(k), 64, 16);
    // One row of dots just above the text of cell 0, starting two dots to its left: the top edge
    // of the cursor box.
    box = run.dots(390, 75, 78, 1);
  });
  run.run();

  ASSERT_EQ(file_list.count, 6);
  EXPECT_STREQ(file_list.entries[0].name, "SUB");  // directories, then KDD, then MDX by name
  EXPECT_STREQ(file_list.entries[1].name, "ZOO");
  EXPECT_STREQ(file_list.entries[2].name, "PLAY.KDD");
  EXPECT_STREQ(file_list.entries[3].name, "ALPHA.MDX");
  // One dot of the colour is enough, since the area also holds background.
  auto has = [](const std::vector<uint8_t>& d, uint8_t colour) {
    return std::find(d.begin(), d.end(), colour) != d.end();
  };
  EXPECT_TRUE(has(tempo_field, 11));      // "+000"
  EXPECT_TRUE(has(cell_colours[0], 12));  // ">SUB"
  EXPECT_TRUE(has(cell_colours[2], 10));  // the KDD entry
  EXPECT_TRUE(has(cell_colours[3], 2));   // an MDX entry
  // The two end dots are left out, so only the line between them must be in the box colour.
  EXPECT_TRUE(std::all_of(box.begin() + 1, box.end() - 1, [](uint8_t c) { return c == 13; }));
  (void)m;
}

TEST(MainLoop, SpaceMarksASongAndUnmarksItWithTheStarDrawnAndWiped) {
  SelectorRun run;
  songs_folder(run);
  int star_after_mark = 0, star_after_unmark = 0, name_after_unmark = 0;
  std::vector<uint16_t> queue_after_mark, queue_after_unmark;
  uint16_t cursor_after_mark = 0;
  constexpr int ALPHA = 3;
  // Presses at 300, 400 and 500 ms take the cursor from entry 0 to entry 3, ahead of SPACE at 700
  // ms.
  for (int i = 0; i < ALPHA; ++i) run.press_at((300 + 100 * i) * NS_PER_MS, 0x3C);  // → to ALPHA
  run.press_at(700 * NS_PER_MS, SCAN_SPACE);
  run.at(800 * NS_PER_MS, [&] {
    // The star has the first 8 dots of the cell to itself and the name starts after them, so the
    // two can be counted apart although both use colour 2.
    star_after_mark = run.count(cell_text_x(ALPHA), cell_text_y(ALPHA), 8, 16, 2);
    queue_after_mark = queue();
    cursor_after_mark = file_list.cursor;
  });
  // SPACE has moved the cursor on to entry 4; LEFT brings it back, so that the second SPACE meets
  // the same song.
  run.press_at(900 * NS_PER_MS, SCAN_LEFT);
  run.press_at(1000 * NS_PER_MS, SCAN_SPACE);
  run.at(1100 * NS_PER_MS, [&] {
    star_after_unmark = run.count(cell_text_x(ALPHA), cell_text_y(ALPHA), 8, 16, 2);
    name_after_unmark = run.count(cell_text_x(ALPHA) + 8, cell_text_y(ALPHA), 40, 16, 2);
    queue_after_unmark = queue();
  });
  run.run("", 1500 * NS_PER_MS);

  EXPECT_GT(star_after_mark, 0);
  EXPECT_EQ(queue_after_mark, std::vector<uint16_t>{ALPHA});
  EXPECT_EQ(cursor_after_mark, ALPHA + 1);
  EXPECT_EQ(star_after_unmark, 0);
  // Wiping the star must leave the name beside it standing.
  EXPECT_GT(name_after_unmark, 0);
  EXPECT_TRUE(queue_after_unmark.empty());
  EXPECT_FALSE(file_list.entries[ALPHA].flags & MARKED);
}

TEST(MainLoop, HomeClrMarksEverySongInListOrderAndThenClearsThem) {
  SelectorRun run;
  songs_folder(run);
  std::vector<uint16_t> first, second;
  // The same key does both jobs: with nothing marked it marks, and 200 ms later, with the songs
  // marked, it clears.
  run.press_at(300 * NS_PER_MS, SCAN_HOME);
  run.at(400 * NS_PER_MS, [&] { first = queue(); });
  run.press_at(500 * NS_PER_MS, SCAN_HOME);
  run.at(600 * NS_PER_MS, [&] { second = queue(); });
  run.run("", 800 * NS_PER_MS);

  // Entries 0 and 1 are directories and stay out of the queue; the KDD file at 2 counts as a song.
  EXPECT_EQ(first, (std::vector<uint16_t>{2, 3, 4, 5}));
  EXPECT_TRUE(second.empty());
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(file_list.entries[i].flags & MARKED) << i;
}

TEST(MainLoop, KeyThreeSwitchesPartCOffAndOnThroughTheAssignment) {
  SelectorRun run;
  machine::Machine& m = run.machine();
  nlohmann::json off, on;
  int dimmed = 0, white = 0;
  run.press_at(300 * NS_PER_MS, SCAN_3);
  run.at(400 * NS_PER_MS, [&] {
    off = m.mxdrv()->state_json()["assignment"];
    // Part C is the third part, and parts lie 31 dots apart: its label area starts at y 70 + 31 ×
    // 2 = 132.
    dimmed = run.count(8 * 9, 70 + 31 * 2, 56, 8, 3);
  });
  run.press_at(500 * NS_PER_MS, SCAN_3);
  run.at(600 * NS_PER_MS, [&] {
    on = m.mxdrv()->state_json()["assignment"];
    white = run.count(8 * 9, 70 + 31 * 2, 56, 8, 15);
  });
  run.run("", 800 * NS_PER_MS);

  // The assignment counts parts from 0 and holds 0 for a part that is off; here a part that is on
  // holds its index plus one, so B keeps 2 and C returns to 3.
  EXPECT_EQ(off[2], 0);
  EXPECT_EQ(off[1], 2);
  EXPECT_GT(dimmed, 0);
  EXPECT_EQ(on[2], 3);
  EXPECT_GT(white, 0);
  EXPECT_EQ(screens::part_on, 0xFF);
}

TEST(MainLoop, ShiftThreeFlipsAPcmPartBitAndDrawsNothing) {
  SelectorRun run;
  machine::Machine& m = run.machine();
  std::vector<uint8_t> before(640 * 400), after(640 * 400);
  nlohmann::json block;
  // Whole frames are compared, one from 100 ms before the key and one from 200 ms after it, so a
  // change anywhere on the screen would show.
  run.at(300 * NS_PER_MS, [&] { m.graphics().frame_colours(std::span<uint8_t, 256000>(before)); });
  run.press_at(400 * NS_PER_MS, SCAN_3, true);
  run.at(600 * NS_PER_MS, [&] {
    m.graphics().frame_colours(std::span<uint8_t, 256000>(after));
    block = m.mxdrv()->state_json()["block"];
  });
  run.run("", 800 * NS_PER_MS);

  // Key 3 belongs to bit 2: 1 << 2 = 04h.
  EXPECT_EQ(block[7].get<int>() & 0x04, 0x04);
  EXPECT_EQ(before, after);
}

TEST(MainLoop, TheWayOutPutsBackHooksZindoStateGrcgAndDirectories) {
  SelectorRun run;
  run.folder.add_folder("SUB");
  run.config.start = "A:\\SUB";
  machine::Machine& m = run.machine();
  // Taken before the program starts, as the state that the way out has to bring back.
  nlohmann::json state_before = m.zindo()->state_json()["state"];
  std::string hook_during;
  // The look in mid-run shows that the hook really changed hands; without it, "driver" at the end
  // would also fit a selector that never took the hook.
  run.at(500 * NS_PER_MS, [&] { hook_during = m.mxdrv()->state_json()["hook_owner"]; });
  machine::RunResult result = run.run();

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(hook_during, "program");
  EXPECT_EQ(m.mxdrv()->state_json()["hook_owner"], "driver");
  EXPECT_EQ(m.zindo()->state_json()["state"], state_before);
  EXPECT_EQ(m.graphics().grcg_mode(), 0x00);
  EXPECT_EQ(*m.memory().ram(0x0495), 0x80);
  EXPECT_FALSE(m.graphics().shown());
  nlohmann::json dos = m.dos().state_json();
  EXPECT_EQ(dos["drive"], "A:");
  EXPECT_EQ(dos["cwd"]["A:"], "A:\\SUB");
}

}  // namespace
}  // namespace app
