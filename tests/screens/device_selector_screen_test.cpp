// The device selector: its picture, the wrap of the device keys, the two stored
// assignments, the refused overlap with its two messages, and what an accepted RETURN
// does to MXDRV, part_devices and the part blocks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/graphics.h"
#include "display/text.h"
#include "screens/device_assignment.h"
#include "screens/now_playing.h"
#include "screens/panel_screen_fixture.h"

namespace screens {
namespace {

using Assignment = std::array<uint8_t, FM_PARTS>;
using Names = std::vector<std::string>;

constexpr auto DEVICES = NextScreen::SCREEN_DEVICES;
// Indexed by device number, with 0 for no device, so the order must match the table MXDRV hands
// out.
const char* const NAMES[] = {"------", "OPM 1", "OPM 2", "OPM 3", "OPM 4", "OPM 5",
                             "OPM 6",  "OPM 7", "OPM 8", "SSG 1", "SSG 2", "SSG 3"};
constexpr char OVERLAP[] = "Device overlap it!!";
constexpr char AGAIN[] = "Set device once more.";

class DeviceSelector : public PanelScreenTest {
 protected:
  Assignment assigned() { return machine.mxdrv()->devices().assignment(); }
  // Turns one of the program's plain arrays into an Assignment, which can be compared as a whole
  // with what MXDRV holds.
  static Assignment held(const uint8_t (&devices)[FM_PARTS]) {
    Assignment a;
    std::copy(std::begin(devices), std::end(devices), a.begin());
    return a;
  }
  // MXDRV and part_devices hold `a`, as after a load.
  void assign(const Assignment& a) {
    // A failed ASSERT returns only from this lambda: apply_part_devices is then skipped, but the
    // calling test goes on.
    run([&] {
      uint8_t devices[FM_PARTS];
      std::copy(a.begin(), a.end(), devices);
      ASSERT_EQ(send_devices(devices), DEVICES_SENT);
      apply_part_devices();
    });
  }
  static Names names_of(const Assignment& a) {
    Names names;
    // A number past the last name becomes an empty string, as device_name gives for it.
    for (uint8_t device : a) names.push_back(device < std::size(NAMES) ? NAMES[device] : "");
    return names;
  }
  static std::string expected(const Names& names, int cursor, const std::string& message = "", int colour = 14) {
    return panel_reference(devices_layout(names, cursor, message, colour));
  }
  // The device name of part block k on the left, bar and all.
  std::string block_name(int k) { return picture(72, part_label_row(k), 128, part_label_row(k) + 8); }
  // Draws the name on an otherwise unused reference picture and cuts out the same rectangle as
  // block_name, so the two strings agree only if each dot does, including those around the
  // letters.
  static std::string block_name_alone(int k, int colour, const char* name) {
    return reference_picture([&] { display::put_small_text(colour, 9, part_label_row(k), name, 7); }, 72,
                             part_label_row(k), 128, part_label_row(k) + 8);
  }
  // The left side: the information line and the part blocks.
  std::string left_side() { return picture(0, 40, 380, 370); }
};

TEST_F(DeviceSelector, OpensWithFrameWellsTitleAndPartsTheCursorRowInCyan) {
  play(DEVICES, {ESC});
  keep_screenshot("device_selector.png");
  EXPECT_EQ(first_difference(panel(), expected(DEVICES_AT_START, 0)), "");
  // Nine rows are probed for eight parts: the last, 127 + 24 * 8 = 319, lies below part H and must
  // show plain background where the others have a well's edge.
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(colour(545, 127 + 24 * k), k < 8 ? display::COLOUR_SHADOW : display::COLOUR_BACKGROUND) << k;
    EXPECT_EQ(colour(536, 127 + 24 * k), display::COLOUR_BACKGROUND) << k;
  }
}

struct MoveCase {
  const char* name;
  std::vector<uint8_t> keys;
  int cursor;
};

class DeviceSelectorMoves : public DeviceSelector, public testing::WithParamInterface<MoveCase> {};

TEST_P(DeviceSelectorMoves, TheCursorRowIsCyanAndTheRowLeftBlue) {
  std::vector<uint8_t> keys = GetParam().keys;
  // ESC ends each case without sending anything, so the names stay those of the start and only the
  // cursor row can differ.
  keys.push_back(ESC);
  play(DEVICES, keys);
  EXPECT_EQ(devices_cursor, GetParam().cursor);
  EXPECT_EQ(first_difference(panel(), expected(DEVICES_AT_START, GetParam().cursor)), "");
}

// The cursor wraps at both ends: UP from 0 gives 7, DOWN from 7 gives 0, and eight times DOWN
// comes back to 0. Keys without a meaning here leave it alone.
INSTANTIATE_TEST_SUITE_P(Keys, DeviceSelectorMoves,
                         testing::Values(MoveCase{"down", {DOWN}, 1}, MoveCase{"up_from_a", {UP}, 7},
                                         MoveCase{"down_from_h", {UP, DOWN}, 0},
                                         MoveCase{"down_eight_times", {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 0},
                                         MoveCase{"other_keys_ignored", {KEY_A, F7, DOWN, DOWN}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  uint8_t device;  // of part A; the others have none
  uint8_t key;
  uint8_t stepped;
};

class DeviceSteps : public DeviceSelector, public testing::WithParamInterface<StepCase> {};

TEST_P(DeviceSteps, WrapAtEitherEndOfTheDevices) {
  const StepCase& c = GetParam();
  // With the seven other parts on 0 no step can cause an overlap, so RETURN is accepted whatever
  // device part A ends on.
  assign({c.device, 0, 0, 0, 0, 0, 0, 0});
  play(DEVICES, {c.key, RETURN});
  const Assignment after = {c.stepped, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(assigned(), after);
  EXPECT_EQ(held(part_devices), after);
  EXPECT_EQ(first_difference(panel(), expected(names_of(after), 0)), "");
}

// The arrows run through 1 to 11 and pass over 0: RIGHT from 11 gives 1 and LEFT from 1 gives 11.
// Only SPACE gives 0 here. Device 20 lies beyond the table, and RIGHT takes it to 1 instead of 21.
INSTANTIATE_TEST_SUITE_P(Keys, DeviceSteps,
                         testing::Values(StepCase{"right_from_the_last", 11, RIGHT, 1},
                                         StepCase{"right_from_beyond", 20, RIGHT, 1},
                                         StepCase{"right_from_none", 0, RIGHT, 1}, StepCase{"right", 5, RIGHT, 6},
                                         StepCase{"left_from_1", 1, LEFT, 11}, StepCase{"left_from_none", 0, LEFT, 11},
                                         StepCase{"left_from_2", 2, LEFT, 1}, StepCase{"left", 10, LEFT, 9},
                                         StepCase{"space", 7, SPACE, 0}, StepCase{"space_on_none", 0, SPACE, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceSelector, AnOverlapIsRefusedAndTheNextKeyAsksAgain) {
  Names overlapping = DEVICES_AT_START;
  overlapping[0] = "OPM 2";
  // Each check is paired with the number of keys taken before it. RIGHT moves A from 1 to 2, which
  // B already has, so RETURN is refused at 2; DOWN and UP then move the cursor to 1 and back to 0
  // under the second message. The last DOWN, SPACE, RETURN clears B and removes the overlap.
  play(DEVICES, {RIGHT, RETURN, DOWN, UP, DOWN, SPACE, RETURN},
       {{2,
         [&] {
           EXPECT_EQ(first_difference(panel(), expected(overlapping, 0, OVERLAP, 14)), "");
           // The refused choice stays on the screen for correction, but MXDRV still has A on 1.
           EXPECT_EQ(assigned(), (Assignment{1, 2, 3, 4, 5, 6, 7, 8}));
         }},
        {3, [&] { EXPECT_EQ(first_difference(panel(), expected(overlapping, 1, AGAIN, 11)), ""); }},
        {4, [&] { EXPECT_EQ(first_difference(panel(), expected(overlapping, 0, AGAIN, 11)), ""); }}});
  // B given none: accepted, and the screen left.
  EXPECT_EQ(assigned(), (Assignment{2, 0, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(held(part_devices), (Assignment{2, 0, 3, 4, 5, 6, 7, 8}));
}

// Asked again after every refusal: the overlap message stands until the next key.
TEST_F(DeviceSelector, EachRefusalShowsTheOverlapMessageAgain) {
  // KEY_A changes no device and moves no cursor, yet it counts as the next key and replaces the
  // overlap message. The devices still overlap, so the second RETURN is refused like the first.
  play(DEVICES, {RIGHT, RETURN, KEY_A, RETURN, ESC},
       {{3, [&] { EXPECT_GT(count_in_panel(320, 336, display::COLOUR_CYAN), 0); }},
        {4, [&] {
           Names overlapping = DEVICES_AT_START;
           overlapping[0] = "OPM 2";
           EXPECT_EQ(first_difference(panel(), expected(overlapping, 0, OVERLAP, 14)), "");
         }}});
  EXPECT_EQ(assigned(), (Assignment{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(DeviceSelector, ManyPartsWithoutADeviceAreAccepted) {
  play(DEVICES, {SPACE, DOWN, SPACE, DOWN, SPACE, RETURN});
  const Assignment after = {0, 0, 0, 4, 5, 6, 7, 8};
  EXPECT_EQ(assigned(), after);
  EXPECT_EQ(held(part_devices), after);
  // An accepted RETURN also redraws the part blocks: the three cleared parts show the dashes of
  // device 0, and D keeps its name.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(block_name(k), block_name_alone(k, display::COLOUR_WHITE, "------")) << k;
  EXPECT_EQ(block_name(3), block_name_alone(3, display::COLOUR_WHITE, "OPM 4"));
}

TEST_F(DeviceSelector, ASwitchedOffPartGetsItsDeviceForWhenItIsOnAgain) {
  run([] { toggle_part(3); });
  // Two DOWN reach part C, and six RIGHT take it from 3 to 9. The screen edits the remembered
  // device 3, not the 0 that MXDRV has for a part switched off.
  play(DEVICES, {DOWN, DOWN, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RETURN});
  EXPECT_EQ(part_devices[2], 9);
  EXPECT_EQ(part_on, 0xFB);
  // RETURN stores 9 in part_devices but sends 0 for C while its switch is off; the second
  // toggle_part below then sends the stored 9.
  EXPECT_EQ(assigned(), (Assignment{1, 2, 0, 4, 5, 6, 7, 8}));
  EXPECT_EQ(block_name(2), block_name_alone(2, display::COLOUR_SHADOW, "SSG 1"));
  run([] { toggle_part(3); });
  EXPECT_EQ(assigned(), (Assignment{1, 2, 9, 4, 5, 6, 7, 8}));
}

struct StoredCase {
  const char* name;
  std::vector<uint8_t> keys;
  Assignment sent;
};

// The three assignments differ from each other in every part, so a key that took the wrong one
// cannot pass. None has a device twice, so RETURN accepts each as it stands.
class StoredAssignment : public DeviceSelector {
 protected:
  static constexpr Assignment CURRENT = {2, 1, 4, 3, 6, 5, 8, 7};
  static constexpr Assignment BASE = {1, 2, 3, 4, 5, 6, 7, 8};
  static constexpr Assignment SONG = {8, 7, 6, 5, 4, 3, 2, 1};
  void SetUp() override {
    DeviceSelector::SetUp();
    assign(CURRENT);
    // Written directly in place of a song's table record. BASE is not written at all: base_devices
    // must still have it from the start, untouched by the assign above.
    std::copy(SONG.begin(), SONG.end(), song_devices);
  }
};

class StoredAssignments : public StoredAssignment, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredAssignments, BsTakesTheBaseAndHomeTheSongsAssignment) {
  play(DEVICES, GetParam().keys);
  EXPECT_EQ(assigned(), GetParam().sent);
  EXPECT_EQ(held(part_devices), GetParam().sent);
}

// BS and HOME replace all eight devices, so earlier edits and an earlier HOME leave no trace,
// while a change made afterwards counts: BS, DOWN, SPACE gives 1, 0, 3 and so on.
INSTANTIATE_TEST_SUITE_P(
    Keys, StoredAssignments,
    testing::Values(StoredCase{"bs", {BS, RETURN}, {1, 2, 3, 4, 5, 6, 7, 8}},
                    StoredCase{"home", {HOME, RETURN}, {8, 7, 6, 5, 4, 3, 2, 1}},
                    StoredCase{"changes_then_bs", {RIGHT, RIGHT, DOWN, SPACE, BS, RETURN}, {1, 2, 3, 4, 5, 6, 7, 8}},
                    StoredCase{"home_then_bs", {HOME, BS, RETURN}, {1, 2, 3, 4, 5, 6, 7, 8}},
                    StoredCase{"bs_then_a_change", {BS, DOWN, SPACE, RETURN}, {1, 0, 3, 4, 5, 6, 7, 8}},
                    StoredCase{"nothing_changed", {RETURN}, {2, 1, 4, 3, 6, 5, 8, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredAssignment, ShowsEveryNameAgainWithTheCursorRowInCyan) {
  play(DEVICES, {DOWN, HOME, ESC},
       {{2, [&] { EXPECT_EQ(first_difference(panel(), expected(names_of(SONG), 1)), ""); }}});
  // The cursor is still on row 1 from the first run, so UP puts it on 0. The ESC there dropped the
  // song's devices, and this run starts again from CURRENT.
  play(DEVICES, {UP, RIGHT, BS, ESC},
       {{3, [&] { EXPECT_EQ(first_difference(panel(), expected(names_of(BASE), 0)), ""); }}});
}

// With no table record applied, the song's assignment is the one MXDRV had at the
// start.
TEST_F(DeviceSelector, HomeWithoutATableRecordGivesTheStartAssignment) {
  play(DEVICES, {RIGHT, DOWN, SPACE, HOME, RETURN});
  EXPECT_EQ(assigned(), (Assignment{1, 2, 3, 4, 5, 6, 7, 8}));
}

// An empty next_title means that no following screen is checked.
struct LeaveCase {
  const char* name;
  std::vector<uint8_t> keys;
  std::string next_title;
};

class DeviceSelectorLeaves : public DeviceSelector, public testing::WithParamInterface<LeaveCase> {};

TEST_P(DeviceSelectorLeaves, WithoutReturnNothingIsSentOrShown) {
  const std::string blocks = left_side();
  // HOME undoes the first edits, then DOWN and LEFT put part C on device 2, which B has. The
  // screen is thus left with an unsent change that RETURN would refuse.
  std::vector<uint8_t> keys = {RIGHT, DOWN, SPACE, HOME, DOWN, LEFT};
  keys.insert(keys.end(), GetParam().keys.begin(), GetParam().keys.end());
  play(DEVICES, keys);
  EXPECT_EQ(assigned(), (Assignment{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(held(part_devices), (Assignment{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(left_side(), blocks);
  // F6 and F8 lead on to another screen, which the ESC after them closes; its picture is still on
  // the panel and can be compared here.
  if (GetParam().next_title == "controller") {
    EXPECT_EQ(first_difference(panel(), panel_reference(controller_layout(CONTROLLER_AT_START, 0))), "");
  } else if (GetParam().next_title == "setup") {
    EXPECT_EQ(first_difference(panel(), panel_reference(setup_layout(SETUP_AT_START, 0))), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, DeviceSelectorLeaves,
                         testing::Values(LeaveCase{"esc", {ESC}, ""}, LeaveCase{"f6", {F6, ESC}, "controller"},
                                         LeaveCase{"f8", {F8, ESC}, "setup"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceSelector, TheCursorStandsWhereItWasLeft) {
  play(DEVICES, {DOWN, DOWN, ESC});
  play(DEVICES, {ESC});
  EXPECT_EQ(first_difference(panel(), expected(DEVICES_AT_START, 2)), "");
  // Three UP from row 2 go through 1 and 0 to 7. This run ends with RETURN, so the cursor must
  // outlast an accepted assignment as well as ESC.
  play(DEVICES, {UP, UP, UP, RETURN});
  play(DEVICES, {ESC});
  EXPECT_EQ(first_difference(panel(), expected(DEVICES_AT_START, 7)), "");
}

}  // namespace
}  // namespace screens
