// Going from one panel screen to the next: each opens afresh without nesting, the
// cursors stay where they were left, and every screen's pass keeps the end-of-song
// test, the tempo and the bench counter going.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/text.h"
#include "runtime/dos.h"
#include "screens/panel_screen_fixture.h"

namespace screens {
namespace {

class PanelSwitching : public PanelScreenTest {
 protected:
  // The largest block DOS could give out now.
  static uint16_t largest_free_block() {
    uint16_t segment = 0, largest = 0;
    runtime::dos::alloc(0xFFFF, segment, largest);
    return largest;
  }
};

TEST_F(PanelSwitching, NoScreenToOpenDrawsNothing) {
  const std::string before = panel();
  play(NextScreen::SCREEN_NONE, {});
  EXPECT_EQ(panel(), before);
  EXPECT_TRUE(zindo_calls.empty());
}

// Twenty round trips between the controller and the device selector: ZINDO's values
// and MXDRV's work area are read at every visit, from the same depth of the stack.
TEST_F(PanelSwitching, ManyRoundTripsOpenEachScreenAfreshWithoutNesting) {
  constexpr int TRIPS = 20;
  std::vector<uint8_t> keys;
  for (int i = 0; i < TRIPS; ++i) {
    keys.push_back(F7);
    keys.push_back(F6);
  }
  keys.push_back(ESC);
  for (int visit = 0; visit <= TRIPS; ++visit)
    zindo_reports[0x0020].push_back(uint16_t((visit % 16) << 8 | 0x0F));
  std::vector<uint16_t> free_blocks;
  around_screens = [&] { free_blocks.push_back(largest_free_block()); };
  play(NextScreen::SCREEN_CONTROLLER, keys, {{2 * TRIPS - 1, [this] { mxdrv_work()[0] = 42; }}});
  EXPECT_EQ(zindo_calls_of(0x0020), TRIPS + 1);
  EXPECT_EQ(zindo_calls_of(0x0024), TRIPS + 1);
  EXPECT_EQ(zindo_calls_of(0x0026), TRIPS + 1);
  ASSERT_EQ(stack_at_volume_reads.size(), size_t(TRIPS + 1));
  EXPECT_EQ(std::set<uintptr_t>(stack_at_volume_reads.begin(), stack_at_volume_reads.end()).size(), 1u);
  ASSERT_EQ(free_blocks.size(), 2u);
  EXPECT_EQ(free_blocks[0], free_blocks[1]);
  std::vector<std::string> shown = CONTROLLER_AT_START;
  shown[0] = "004";
  shown[6] = "042";
  EXPECT_EQ(first_difference(panel(), panel_reference(controller_layout(shown, 0))), "");
}

TEST_F(PanelSwitching, EachScreenKeepsItsCursorAcrossVisitsToTheOthers) {
  play(NextScreen::SCREEN_CONTROLLER, {DOWN, DOWN, F7, DOWN, F8, UP, F6, F7, F8, ESC},
       {{7, [this] {
           EXPECT_EQ(first_difference(panel(), panel_reference(controller_layout(CONTROLLER_AT_START, 2))), "");
         }},
        {8, [this] { EXPECT_EQ(first_difference(panel(), panel_reference(devices_layout(DEVICES_AT_START, 1))), ""); }},
        {9, [this] { EXPECT_EQ(first_difference(panel(), panel_reference(setup_layout(SETUP_AT_START, 2))), ""); }}});
  EXPECT_EQ(controller_cursor, 2);
  EXPECT_EQ(devices_cursor, 1);
  EXPECT_EQ(setup_cursor, 2);
}

struct PassCase {
  const char* name;
  NextScreen screen;
};

class PanelPass : public PanelScreenTest, public testing::WithParamInterface<PassCase> {};

// A song that has ended is stopped, the tempo word is shown when it changes, and the
// bench count rises once every 256 passes, on every screen.
TEST_P(PanelPass, RunsTheEndOfSongTestTheTempoAndTheBenchCounter) {
  const uint16_t bench_before = machine.zindo()->state_json()["bench_count"];
  const uint64_t stops_before = machine.mxdrv()->state_json()["calls"].value("05", uint64_t(0));
  std::vector<uint8_t> keys(300, KEY_A);
  keys.push_back(ESC);
  play(GetParam().screen, keys, {{1, [this] {
                                   mxdrv_work()[4] = 0x80;
                                   mxdrv_work()[2] = uint8_t(-5);
                                   mxdrv_work()[3] = 0xFF;
                                 }}});
  EXPECT_EQ(mxdrv_work()[4], 0);
  EXPECT_EQ(machine.mxdrv()->state_json()["calls"].value("05", uint64_t(0)), stops_before + 1);
  EXPECT_EQ(picture(416, 43, 448, 59),
            reference_picture([] { display::put_text(11, 52, 43, "-005", 1, 4); }, 416, 43, 448, 59));
  EXPECT_GT(machine.zindo()->state_json()["bench_count"].get<uint16_t>(), bench_before);
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelPass,
                         testing::Values(PassCase{"controller", NextScreen::SCREEN_CONTROLLER},
                                         PassCase{"devices", NextScreen::SCREEN_DEVICES},
                                         PassCase{"setup", NextScreen::SCREEN_SETUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screens
