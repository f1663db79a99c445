// The set-up screen: its picture, the three items' steps, what RETURN stores in
// Settings and what the other ways out leave, and file sort acting at the next scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filelist/file_list.h"
#include "filelist/scan.h"
#include "screens/panel_screen_fixture.h"
#include "support/temp_folder.h"

namespace screens {
namespace {

using Values = std::vector<std::string>;

constexpr auto SETUP = NextScreen::SCREEN_SETUP;

// The inherited constructors let SetupFileSort hand over a machine configuration of its own.
class Setup : public PanelScreenTest {
 protected:
  using PanelScreenTest::PanelScreenTest;
  // Builds the whole panel from the three value texts and the cursor row, so one comparison covers
  // the frame, the title, the values and the colours together.
  static std::string expected(const Values& values, int cursor) { return panel_reference(setup_layout(values, cursor)); }
};

TEST_F(Setup, OpensWithFrameWellsTitleAndItemsTheCursorRowInCyan) {
  play(SETUP, {ESC});
  keep_screenshot("setup.png");
  EXPECT_EQ(first_difference(panel(), expected(SETUP_AT_START, 0)), "");
  // The rows are 24 dots apart, from y 127 for k 0 to y 319 for k 8. At x 550 only the three item
  // rows show the shadow colour; six dots further left every row is still background.
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(colour(550, 127 + 24 * k), k < 3 ? display::COLOUR_SHADOW : display::COLOUR_BACKGROUND) << k;
    EXPECT_EQ(colour(544, 127 + 24 * k), display::COLOUR_BACKGROUND) << k;
  }
}

// The keys pressed before ESC and the row, 0 to 2, the cursor must end on.
struct MoveCase {
  const char* name;
  std::vector<uint8_t> keys;
  int cursor;
};

class SetupMoves : public Setup, public testing::WithParamInterface<MoveCase> {};

// The picture is compared as a whole, so a row that stayed cyan after the cursor left it fails as
// well as a wrong cursor row.
TEST_P(SetupMoves, TheCursorRowIsCyanAndTheRowLeftBlue) {
  std::vector<uint8_t> keys = GetParam().keys;
  keys.push_back(ESC);
  play(SETUP, keys);
  EXPECT_EQ(setup_cursor, GetParam().cursor);
  EXPECT_EQ(first_difference(panel(), expected(SETUP_AT_START, GetParam().cursor)), "");
}

// The cursor wraps over three rows: UP from 0 gives 2, and DOWN from 2 gives 0. In the last case
// five keys must leave it on row 0 before DOWN takes it to 1.
INSTANTIATE_TEST_SUITE_P(Keys, SetupMoves,
                         testing::Values(MoveCase{"down", {DOWN}, 1}, MoveCase{"up_from_the_first", {UP}, 2},
                                         MoveCase{"down_from_the_last", {UP, DOWN}, 0},
                                         MoveCase{"down_three_times", {DOWN, DOWN, DOWN}, 0},
                                         MoveCase{"other_keys_ignored", {KEY_A, F8, HOME, BS, SPACE, DOWN}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Settings are listed as random play, loop count and file sort. The first and last are flags, 0
// for off and 0xFF for on.
struct ChangeCase {
  const char* name;
  Settings before;
  std::vector<uint8_t> keys;  // then RETURN
  // The texts on the panel after the keys, the loop count padded to three digits.
  Values shown;
  int cursor;
  Settings after;
};

class SetupChanges : public Setup, public testing::WithParamInterface<ChangeCase> {};

TEST_P(SetupChanges, ShowTheWorkingValueAndReturnStoresIt) {
  const ChangeCase& c = GetParam();
  // The values must be in place before play, because the screen takes its working values from
  // settings when it opens.
  settings = c.before;
  std::vector<uint8_t> keys = c.keys;
  keys.push_back(RETURN);
  play(SETUP, keys);
  // RETURN leaves the picture standing, so the last working values can still be compared after
  // play has come back.
  EXPECT_EQ(first_difference(panel(), expected(c.shown, c.cursor)), "");
  EXPECT_EQ(settings.random_play, c.after.random_play);
  EXPECT_EQ(settings.loop_count, c.after.loop_count);
  EXPECT_EQ(settings.file_sort, c.after.file_sort);
}

// LEFT and RIGHT both flip the two flag items, while the loop count steps through 0 to 127 and
// wraps: LEFT from 0 gives 127, RIGHT from 127 gives 0. UP from the first row is the short way to
// file sort. In all_three, LEFT gives Random, DOWN LEFT takes the count from 1 to 0, and DOWN
// RIGHT turns the sort off, which stores {0xFF, 0, 0}.
INSTANTIATE_TEST_SUITE_P(
    Items, SetupChanges,
    testing::Values(
        ChangeCase{"random_by_right", {0, 1, 0xFF}, {RIGHT}, {"Random", "001", "ON"}, 0, {0xFF, 1, 0xFF}},
        ChangeCase{"random_by_left", {0, 1, 0xFF}, {LEFT}, {"Random", "001", "ON"}, 0, {0xFF, 1, 0xFF}},
        ChangeCase{"select_again", {0, 1, 0xFF}, {RIGHT, LEFT}, {"Select", "001", "ON"}, 0, {0, 1, 0xFF}},
        ChangeCase{"from_random", {0xFF, 1, 0xFF}, {RIGHT}, {"Select", "001", "ON"}, 0, {0, 1, 0xFF}},
        ChangeCase{"loop_0_down", {0, 0, 0xFF}, {DOWN, LEFT}, {"Select", "127", "ON"}, 1, {0, 127, 0xFF}},
        ChangeCase{"loop_127_up", {0, 127, 0xFF}, {DOWN, RIGHT}, {"Select", "000", "ON"}, 1, {0, 0, 0xFF}},
        ChangeCase{"loop_up_twice", {0, 1, 0xFF}, {DOWN, RIGHT, RIGHT}, {"Select", "003", "ON"}, 1, {0, 3, 0xFF}},
        ChangeCase{"loop_down", {0, 120, 0xFF}, {DOWN, LEFT}, {"Select", "119", "ON"}, 1, {0, 119, 0xFF}},
        ChangeCase{"sort_off_by_right", {0, 1, 0xFF}, {UP, RIGHT}, {"Select", "001", "OFF"}, 2, {0, 1, 0}},
        ChangeCase{"sort_off_by_left", {0, 1, 0xFF}, {UP, LEFT}, {"Select", "001", "OFF"}, 2, {0, 1, 0}},
        ChangeCase{"sort_on_again", {0, 1, 0}, {UP, LEFT}, {"Select", "001", "ON"}, 2, {0, 1, 0xFF}},
        ChangeCase{"all_three", {0, 1, 0xFF}, {LEFT, DOWN, LEFT, DOWN, RIGHT}, {"Random", "000", "OFF"}, 2, {0xFF, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings as the options and the main loop's entry leave them: L120 gives 120.
TEST_F(Setup, OpensWithTheLoopCountOfTheOption) {
  // Any count other than the usual 001 would do; it shows that the screen reads the setting and
  // not a fixed start value.
  settings.loop_count = 120;
  play(SETUP, {DOWN, ESC});
  EXPECT_EQ(first_difference(panel(), expected({"Select", "120", "ON"}, 1)), "");
}

struct LeaveCase {
  const char* name;
  std::vector<uint8_t> keys;
  // The screen the panel must show at the end; empty when ESC leaves directly from the set-up
  // screen.
  std::string next;
};

class SetupLeaves : public Setup, public testing::WithParamInterface<LeaveCase> {};

TEST_P(SetupLeaves, WithoutReturnSettingsKeepTheirValues) {
  settings = {0, 7, 0xFF};
  // Every item is changed before leaving: Select becomes Random, the count goes from 7 to 9 and
  // the sort goes off. A single item stored by mistake would therefore show in the checks below.
  std::vector<uint8_t> keys = {RIGHT, DOWN, RIGHT, RIGHT, DOWN, LEFT};
  keys.insert(keys.end(), GetParam().keys.begin(), GetParam().keys.end());
  play(SETUP, keys);
  EXPECT_EQ(settings.random_play, 0);
  EXPECT_EQ(settings.loop_count, 7);
  EXPECT_EQ(settings.file_sort, 0xFF);
  if (GetParam().next == "controller") {
    EXPECT_EQ(first_difference(panel(), panel_reference(controller_layout(CONTROLLER_AT_START, 0))), "");
  } else if (GetParam().next == "devices") {
    EXPECT_EQ(first_difference(panel(), panel_reference(devices_layout(DEVICES_AT_START, 0))), "");
  } else {
    // ESC draws nothing over the panel, so the dropped working values are still to be seen
    // although settings kept the old ones.
    EXPECT_EQ(first_difference(panel(), expected({"Random", "009", "OFF"}, 2)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, SetupLeaves,
                         testing::Values(LeaveCase{"esc", {ESC}, ""}, LeaveCase{"f6", {F6, ESC}, "controller"},
                                         LeaveCase{"f7", {F7, ESC}, "devices"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both ways out keep the row. ESC leaves it at 2, and the next visit opens there; DOWN then wraps
// it to 0, RETURN leaves, and the last visit opens at 0.
TEST_F(Setup, TheCursorStandsWhereItWasLeft) {
  play(SETUP, {DOWN, DOWN, ESC});
  play(SETUP, {ESC});
  EXPECT_EQ(first_difference(panel(), expected(SETUP_AT_START, 2)), "");
  play(SETUP, {DOWN, RETURN});
  play(SETUP, {ESC});
  EXPECT_EQ(first_difference(panel(), expected(SETUP_AT_START, 0)), "");
}

// Three songs whose directory order (oldest first) is not the sorted order.
struct ThreeSongs {
  // The files are made in this order, which is the order an unsorted scan must give back.
  ThreeSongs() {
    for (const char* name : {"CHARLIE.MDX", "ALPHA.MDX", "BRAVO.MDX"}) folder.add_file(name, "x");
  }
  machine::MachineConfig config() const {
    machine::MachineConfig c;
    c.drives['A'] = folder.str();
    return c;
  }
  hervo::test::TempFolder folder;
};

// ThreeSongs has to stay the first base. Bases are built in the order listed, and config() needs
// the folder made and filled before Setup's constructor receives it. They are destroyed in
// reverse, so the folder also outlives the machine that has it as drive A.
class SetupFileSort : public ThreeSongs, public Setup {
 protected:
  SetupFileSort() : Setup(config()) {}
  // Copies the names out of the shared file list in list order, so that a later scan cannot change
  // what was compared.
  static std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (uint16_t i = 0; i < filelist::file_list.count; ++i) names.push_back(filelist::file_list.entries[i].name);
    return names;
  }
  void scan() {
    run([] { filelist::scan_directory(); });
  }
};

TEST_F(SetupFileSort, OffActsAtTheNextScanNotOnTheListAlreadyRead) {
  const std::vector<std::string> sorted = {"ALPHA.MDX", "BRAVO.MDX", "CHARLIE.MDX"};
  scan();
  ASSERT_EQ(listed(), sorted);
  // UP wraps from the first row to file sort and RIGHT turns it off. The list read before must
  // stay sorted until the next scan.
  play(SETUP, {UP, RIGHT, RETURN});
  EXPECT_EQ(listed(), sorted);
  scan();
  EXPECT_EQ(listed(), (std::vector<std::string>{"CHARLIE.MDX", "ALPHA.MDX", "BRAVO.MDX"}));
  // The cursor still stands on file sort from the visit before, so LEFT alone turns it on again;
  // an UP here would move to the loop count.
  play(SETUP, {LEFT, RETURN});
  scan();
  EXPECT_EQ(listed(), sorted);
}

}  // namespace
}  // namespace screens
