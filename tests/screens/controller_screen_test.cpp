// The controller screen: its picture, the values it takes from the drivers, what each
// key does to ZINDO, to the 16-bit sample mode and to MXDRV's work area, and what is
// given back when the user leaves without RETURN.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/pcm.h"
#include "screens/panel_screen_fixture.h"

namespace screens {
namespace {

using Values = std::vector<std::string>;
using Calls = std::vector<ZindoCall>;

constexpr auto CONTROLLER = NextScreen::SCREEN_CONTROLLER;
// AX of the two calls that change ZINDO's state. The matching reads are one lower, 0x0020 and
// 0x0024, and use the same byte order in DX.
constexpr uint16_t SET_VOLUME = 0x0021, SET_SWITCHES = 0x0025;

// Shared base of the screen's tests. A test puts values into the drivers, plays a list of keys and
// compares the whole panel with a reference drawn from eight value texts and the cursor row;
// first_difference() gives an empty text when they agree.
class Controller : public PanelScreenTest {
 protected:
  // The tests pass ssg_barred as true once an arrow key has acted on item 7 or HOME has been
  // pressed, and as false where the cursor merely rests on that row or crosses it.
  static std::string expected(const Values& values, int cursor, bool ssg_barred = false) {
    return panel_reference(controller_layout(values, cursor, ssg_barred));
  }
  // Works on its own copy, so CONTROLLER_AT_START stays as it is and calls can be nested to
  // replace several items.
  static Values with(Values values, int item, const std::string& value) {
    values[size_t(item)] = value;
    return values;
  }
  // ZINDO's volume pair and switches, as a program before the selector left them.
  void zindo_holds(drivers::PcmPair volume, drivers::PcmPair switches) {
    // Goes through the driver calls, so the machine's ZINDO really holds the pairs, unlike
    // zindo_reports, which sets what a read returns. These two sets must not appear in
    // zindo_sets(), which the tests compare with the screen's own calls.
    run([&] {
      drivers::pcm_set_volume(volume);
      drivers::pcm_set_switches(switches);
    });
  }
  // Bytes 0 and 1 are the low and high half of the fader speed word, and byte 6 is the SSG
  // attenuation. mxdrv_fields() reads the same three bytes back in this order.
  void mxdrv_holds(uint8_t fader_speed, uint8_t fader_high, uint8_t ssg_attenuation) {
    mxdrv_work()[0] = fader_speed;
    mxdrv_work()[1] = fader_high;
    mxdrv_work()[6] = ssg_attenuation;
  }
  std::vector<uint8_t> mxdrv_fields() { return {mxdrv_work()[0], mxdrv_work()[1], mxdrv_work()[6]}; }
};

TEST(FormatValue, ShowsThreeDigitsBelow128AndOnOrOffAbove) {
  // The cases sit on both sides of each limit: 127 is the last number, 128 the first OFF, and 0xFF
  // alone among the values from 128 up gives ON, as 0xFE is still OFF.
  const std::pair<uint8_t, const char*> cases[] = {{0, "000"},   {5, "005"},   {42, "042"},   {127, "127"},
                                                   {128, "OFF"}, {0xFE, "OFF"}, {0xFF, "ON"}};
  for (const auto& [value, shown] : cases) {
    // Filled with x so that the terminator has to come from format_value: without it, ON would run
    // on into the x after it.
    char text[VALUE_TEXT_BYTES] = {'x', 'x', 'x', 'x'};
    format_value(value, text);
    EXPECT_STREQ(text, shown) << int(value);
  }
}

TEST_F(Controller, OpensWithFrameWellsTitleAndItemsTheCursorRowInCyan) {
  play(CONTROLLER, {ESC});
  keep_screenshot("controller.png");
  EXPECT_EQ(first_difference(panel(), expected(CONTROLLER_AT_START, 0)), "");
  // Wells 0-5, 7 and 8 from x 571: the top edge of well k on row 127 + 24k.
  for (int k = 0; k < 9; ++k) {
    // Slot 6, with its top edge on row 271, is a gap without a well. Items 0 to 5 therefore use
    // wells 0 to 5, while items 6 and 7 use wells 7 and 8.
    EXPECT_EQ(colour(580, 127 + 24 * k), k == 6 ? display::COLOUR_BACKGROUND : display::COLOUR_SHADOW) << k;
    // Column 570 lies one dot left of the wells, so background here pins their left edge to 571.
    EXPECT_EQ(colour(570, 127 + 24 * k), display::COLOUR_BACKGROUND) << k;
  }
  EXPECT_GT(count_in_panel(92, 108, display::COLOUR_GREEN), 100);
  EXPECT_GT(count_in_panel(128, 144, display::COLOUR_CYAN), 100);
  EXPECT_EQ(count_in_panel(128, 144, display::COLOUR_BLUE), 0);
  // Text rows of items 1 to 6. They are 24 apart from 152 to 248; item 6 then comes at 296 because
  // the slot at 272 is empty.
  for (int row : {152, 176, 200, 224, 248, 296}) {
    EXPECT_GT(count_in_panel(row, row + 16, display::COLOUR_BLUE), 50) << row;
    EXPECT_EQ(count_in_panel(row, row + 16, display::COLOUR_CYAN), 0) << row;
  }
}

struct MoveCase {
  const char* name;
  std::vector<uint8_t> keys;
  int cursor;
};

class ControllerMoves : public Controller, public testing::WithParamInterface<MoveCase> {};

TEST_P(ControllerMoves, TheCursorRowIsCyanAndTheRowLeftBlue) {
  std::vector<uint8_t> keys = GetParam().keys;
  keys.push_back(ESC);
  play(CONTROLLER, keys);
  // controller_cursor keeps its value after ESC has closed the screen, so it can be read here.
  EXPECT_EQ(controller_cursor, GetParam().cursor);
  EXPECT_EQ(first_difference(panel(), expected(CONTROLLER_AT_START, GetParam().cursor)), "");
}

// The eight rows form a ring: UP from 0 gives 7, DOWN from 7 gives 0, and eight DOWNs end where
// they began. Keys without a meaning here must leave the cursor alone, so the last case ends on 1
// from its single DOWN.
INSTANTIATE_TEST_SUITE_P(Keys, ControllerMoves,
                         testing::Values(MoveCase{"down", {DOWN}, 1}, MoveCase{"down_twice", {DOWN, DOWN}, 2},
                                         MoveCase{"up_from_the_first", {UP}, 7}, MoveCase{"up_twice", {UP, UP}, 6},
                                         MoveCase{"down_from_the_last", {UP, DOWN}, 0},
                                         MoveCase{"down_eight_times", {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}, 0},
                                         MoveCase{"other_keys_ignored", {KEY_A, SPACE, BS, F6, DOWN}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EntryCase {
  const char* name;
  // Each word holds two values, high byte first: the switches give items 1 and 2, the effect items
  // 3 and 4. The volume pair makes the one number of item 0.
  uint16_t volume, switches, effect;  // DX as ZINDO reports them
  uint8_t pcm16_count;
  bool pcm16_limited;
  uint8_t fader_speed, ssg_attenuation;
  Values shown;
};

class ControllerEntry : public Controller, public testing::WithParamInterface<EntryCase> {};

TEST_P(ControllerEntry, ShowsWhatTheDriversAndTheSampleModeHold) {
  const EntryCase& c = GetParam();
  // Keyed by the AX of the call; the value is the DX that the screen gets back.
  zindo_reports[0x0020] = {c.volume};
  zindo_reports[0x0024] = {c.switches};
  zindo_reports[0x0026] = {c.effect};
  pcm16_count = c.pcm16_count;
  pcm16_limited = c.pcm16_limited;
  mxdrv_holds(c.fader_speed, 0, c.ssg_attenuation);
  play(CONTROLLER, {ESC});
  EXPECT_EQ(first_difference(panel(), expected(c.shown, 0)), "");
  // Read in this order, the effect with DX = 0.
  ASSERT_GE(zindo_calls.size(), 3u);
  EXPECT_EQ(zindo_calls[0].ax, 0x0020);
  EXPECT_EQ(zindo_calls[1].ax, 0x0024);
  EXPECT_EQ(zindo_calls[2], (ZindoCall{0x0026, 0}));
}

// Item 0 shows high + 15 - low, so 0x0A05 gives 10 + 15 - 5 = 020. The fader speed loses bit 7:
// 0x85 shows 005 and 0xFF shows 127. The SSG volume is 127 minus the attenuation in one byte: 0x27
// gives 127 - 39 = 088, 0x80 wraps to 0xFF and shows ON, and 200 wraps to 183 and shows OFF.
INSTANTIATE_TEST_SUITE_P(
    Values, ControllerEntry,
    testing::Values(
        EntryCase{"fresh", 0x0F0F, 0x0101, 0x0000, 0, false, 0x00, 0x00, CONTROLLER_AT_START},
        EntryCase{"low", 0x000F, 0x0001, 0x7F80, 5, true, 0x85, 0x27,
                  {"000", "OFF", "ON", "127", "OFF", "005", "005", "088"}},
        EntryCase{"high", 0x0F00, 0x0101, 0xFF01, 0, true, 0x7F, 0x7F,
                  {"030", "ON", "ON", "ON", "001", "OFF", "127", "000"}},
        EntryCase{"middle", 0x0A05, 0x0000, 0x0000, 95, true, 0xFF, 0x80,
                  {"020", "OFF", "OFF", "000", "000", "095", "127", "ON"}},
        EntryCase{"ssg_beyond", 0x0F0F, 0x0100, 0x0000, 0, false, 0x00, 200,
                  {"015", "ON", "OFF", "000", "000", "ON", "000", "OFF"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
  const char* name;
  uint16_t entry;  // DH, DL as ZINDO reports them
  std::vector<uint8_t> keys;
  Calls sets;
  std::string shown;
};

class ControllerVolume : public Controller, public testing::WithParamInterface<VolumeCase> {};

TEST_P(ControllerVolume, EachStepSendsItsPairAtOnceAndNothingAtALimit) {
  const VolumeCase& c = GetParam();
  zindo_reports[0x0020] = {c.entry};
  const machine::zindo::BytePair before = machine.zindo()->volume();
  std::vector<uint8_t> keys = c.keys;
  // RETURN and not ESC, because leaving with ESC after a change sends the entry values once more,
  // which would add to zindo_sets() and undo the step.
  keys.push_back(RETURN);
  play(CONTROLLER, keys);
  EXPECT_EQ(zindo_sets(), c.sets);
  const machine::zindo::BytePair now = machine.zindo()->volume();
  // zindo_reports alters what the screen reads, not what ZINDO holds. Where no set is expected,
  // the pair must therefore equal the one held before the keys, not c.entry.
  const uint16_t held = c.sets.empty() ? uint16_t(before.high << 8 | before.low) : c.sets.back().dx;
  EXPECT_EQ(now.high << 8 | now.low, held);
  EXPECT_EQ(first_difference(panel(), expected(with(CONTROLLER_AT_START, 0, c.shown), 0)), "");
}

// Up to 15 the high byte moves while the low one stays at 15; above that the high byte stays at 15
// and the low one falls. From 15, RIGHT sends 0x0F0E for 16 and LEFT sends 0x0E0F for 14. At 0 and
// 30 a further step sends nothing, so at_29_up_twice has one call.
INSTANTIATE_TEST_SUITE_P(
    Steps, ControllerVolume,
    testing::Values(VolumeCase{"at_15_up", 0x0F0F, {RIGHT}, {{SET_VOLUME, 0x0F0E}}, "016"},
                    VolumeCase{"at_15_down", 0x0F0F, {LEFT}, {{SET_VOLUME, 0x0E0F}}, "014"},
                    VolumeCase{"at_16_down", 0x0F0E, {LEFT}, {{SET_VOLUME, 0x0F0F}}, "015"},
                    VolumeCase{"at_30_up", 0x0F00, {RIGHT}, {}, "030"},
                    VolumeCase{"at_29_up_twice", 0x0F01, {RIGHT, RIGHT}, {{SET_VOLUME, 0x0F00}}, "030"},
                    VolumeCase{"at_0_down", 0x000F, {LEFT}, {}, "000"},
                    VolumeCase{"at_1_down_twice", 0x010F, {LEFT, LEFT}, {{SET_VOLUME, 0x000F}}, "000"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SwitchCase {
  const char* name;
  std::vector<uint8_t> keys;
  Calls sets;
  std::string volume_control, multi_channel;
  int cursor;
};

class ControllerSwitches : public Controller, public testing::WithParamInterface<SwitchCase> {};

TEST_P(ControllerSwitches, EitherArrowFlipsOneAndBothAreSentTogether) {
  const SwitchCase& c = GetParam();
  // ZINDO starts at 0x0100, volume control on and multi channel off; the words expected in the
  // cases below follow from this.
  zindo_holds({15, 15}, {1, 0});
  std::vector<uint8_t> keys = c.keys;
  keys.push_back(RETURN);
  play(CONTROLLER, keys);
  EXPECT_EQ(zindo_sets(), c.sets);
  const machine::zindo::BytePair held = machine.zindo()->switches();
  // Takes the last expected call, so each SwitchCase needs at least one entry in sets.
  EXPECT_EQ(held.high << 8 | held.low, c.sets.back().dx);
  Values shown = with(with(CONTROLLER_AT_START, 1, c.volume_control), 2, c.multi_channel);
  EXPECT_EQ(first_difference(panel(), expected(shown, c.cursor)), "");
}

// Every set carries both switches, so flipping one must keep the other's current state. In
// one_then_the_other 0x0100 becomes 0x0000 and then 0x0001; a stale high byte would give 0x0101
// instead.
INSTANTIATE_TEST_SUITE_P(
    Keys, ControllerSwitches,
    testing::Values(SwitchCase{"volume_control_right", {DOWN, RIGHT}, {{SET_SWITCHES, 0x0000}}, "OFF", "OFF", 1},
                    SwitchCase{"volume_control_left", {DOWN, LEFT}, {{SET_SWITCHES, 0x0000}}, "OFF", "OFF", 1},
                    SwitchCase{"multi_channel_right", {DOWN, DOWN, RIGHT}, {{SET_SWITCHES, 0x0101}}, "ON", "ON", 2},
                    SwitchCase{"multi_channel_twice",
                               {DOWN, DOWN, LEFT, LEFT},
                               {{SET_SWITCHES, 0x0101}, {SET_SWITCHES, 0x0100}},
                               "ON",
                               "OFF",
                               2},
                    SwitchCase{"one_then_the_other",
                               {DOWN, RIGHT, DOWN, LEFT},
                               {{SET_SWITCHES, 0x0000}, {SET_SWITCHES, 0x0001}},
                               "OFF",
                               "ON",
                               2}),
    [](const auto& info) { return std::string(info.param.name); });

// The effect values stay, but each arrow draws the value again: dots set behind the
// program's back in the value field are gone after the key.
TEST_F(Controller, EffectValuesStayButAreDrawnAgainAtEachArrow) {
  // High byte 5 shows 005 as item 3, and low byte 0xC8, which is 200, shows OFF as item 4.
  zindo_reports[0x0026] = {0x05C8};
  // Makes an action that puts dots into the value field of the item at that row. It checks that
  // the panel really changed, as otherwise the final comparison would pass without any redrawing.
  const auto spoil = [this](int row) {
    return [this, row] {
      const std::string before = panel();
      scribble(73, row + 4);
      EXPECT_NE(panel(), before);
    };
  };
  // The numbers count the keys from 0, and each action runs before its key: 3 and 4 are RIGHT and
  // LEFT on item 3, at row 200, and 6 is RIGHT on item 4, at row 224.
  play(CONTROLLER, {DOWN, DOWN, DOWN, RIGHT, LEFT, DOWN, RIGHT, RETURN},
       {{3, spoil(200)}, {4, spoil(200)}, {6, spoil(224)}});
  EXPECT_EQ(zindo_sets(), Calls{});
  EXPECT_EQ(first_difference(panel(), expected(with(with(CONTROLLER_AT_START, 3, "005"), 4, "OFF"), 4)), "");
}

// The sample mode is held in two variables: not limited shows ON, limited with count 0 shows OFF,
// and limited with 1 to 95 shows the count.
struct Pcm16Case {
  const char* name;
  uint8_t count;
  bool limited;
  std::vector<uint8_t> keys;
  std::string shown;
  uint8_t count_after;
  bool limited_after;
};

class ControllerPcm16 : public Controller, public testing::WithParamInterface<Pcm16Case> {};

TEST_P(ControllerPcm16, StepsAlongTheRingAndActsOnReturn) {
  const Pcm16Case& c = GetParam();
  pcm16_count = c.count;
  pcm16_limited = c.limited;
  // Three UPs from item 0 pass 7 and 6 and reach item 5.
  std::vector<uint8_t> keys = {UP, UP, UP};
  keys.insert(keys.end(), c.keys.begin(), c.keys.end());
  keys.push_back(RETURN);
  play(CONTROLLER, keys);
  EXPECT_EQ(pcm16_count, c.count_after);
  EXPECT_EQ(pcm16_limited, c.limited_after);
  EXPECT_EQ(zindo_sets(), Calls{});
  EXPECT_EQ(first_difference(panel(), expected(with(CONTROLLER_AT_START, 5, c.shown), 5)), "");
}

// The ring runs ON, OFF, 001 to 095 and back to ON. That is 2 + 95 = 97 places, so 97 steps
// forward in once_round come back to ON. The count is 0 again whenever ON or OFF is reached.
INSTANTIATE_TEST_SUITE_P(
    Ring, ControllerPcm16,
    testing::Values(Pcm16Case{"on_forward", 0, false, {RIGHT}, "OFF", 0, true},
                    Pcm16Case{"on_back", 0, false, {LEFT}, "095", 95, true},
                    Pcm16Case{"off_forward", 0, true, {RIGHT}, "001", 1, true},
                    Pcm16Case{"off_back", 0, true, {LEFT}, "ON", 0, false},
                    Pcm16Case{"at_95_forward", 95, true, {RIGHT}, "ON", 0, false},
                    Pcm16Case{"at_1_back", 1, true, {LEFT}, "OFF", 0, true},
                    Pcm16Case{"at_50_forward_twice", 50, true, {RIGHT, RIGHT}, "052", 52, true},
                    Pcm16Case{"at_95_kept", 95, true, {}, "095", 95, true},
                    Pcm16Case{"once_round", 0, false, std::vector<uint8_t>(97, RIGHT), "ON", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MxdrvCase {
  const char* name;
  uint8_t fader_speed, ssg_attenuation;
  std::vector<uint8_t> keys;
  std::string fader_shown, ssg_shown;
  int cursor;
  uint8_t fader_after, ssg_after;
};

class ControllerMxdrv : public Controller, public testing::WithParamInterface<MxdrvCase> {};

TEST_P(ControllerMxdrv, StepsWithinTheirRangeAndGoToTheWorkAreaOnReturn) {
  const MxdrvCase& c = GetParam();
  // The high byte starts at 0x33 so that its clearing by RETURN can be seen.
  mxdrv_holds(c.fader_speed, 0x33, c.ssg_attenuation);
  std::vector<uint8_t> keys = c.keys;
  keys.push_back(RETURN);
  play(CONTROLLER, keys);
  // The fader speed goes as a word: its high byte becomes 0.
  EXPECT_EQ(mxdrv_fields(), (std::vector<uint8_t>{c.fader_after, 0, c.ssg_after}));
  Values shown = with(with(CONTROLLER_AT_START, 6, c.fader_shown), 7, c.ssg_shown);
  EXPECT_EQ(first_difference(panel(), expected(shown, c.cursor, c.cursor == 7)), "");
}

const std::vector<uint8_t> TO_FADER = {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN};

// Puts the six DOWNs from item 0 to item 6 ahead of the given keys, so those act on the fader
// speed.
std::vector<uint8_t> to_fader(std::vector<uint8_t> then) {
  then.insert(then.begin(), TO_FADER.begin(), TO_FADER.end());
  return then;
}

// The fader speed stops at 0 and 127, and 0x85 counts as 5, so two steps up store 7. The SSG
// volume runs against its attenuation: two steps down from 127 show 125 and store 2. An
// attenuation of 200 stands for the volume byte 183, which is above the range: LEFT still lowers
// it to 182, stored as 201, while RIGHT leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    Steps, ControllerMxdrv,
    testing::Values(MxdrvCase{"fader_at_0_down", 0, 0, to_fader({LEFT}), "000", "127", 6, 0, 0},
                    MxdrvCase{"fader_bit_7_dropped", 0x85, 0, to_fader({RIGHT, RIGHT}), "007", "127", 6, 7, 0},
                    MxdrvCase{"fader_at_127_up", 0x7F, 0, to_fader({RIGHT}), "127", "127", 6, 127, 0},
                    MxdrvCase{"fader_at_1_down_twice", 1, 0, to_fader({LEFT, LEFT}), "000", "127", 6, 0, 0},
                    MxdrvCase{"ssg_at_127_up", 0, 0, {UP, RIGHT}, "000", "127", 7, 0, 0},
                    MxdrvCase{"ssg_down_twice", 0, 0, {UP, LEFT, LEFT}, "000", "125", 7, 0, 2},
                    MxdrvCase{"ssg_at_0_down", 0, 127, {UP, LEFT}, "000", "000", 7, 0, 127},
                    MxdrvCase{"ssg_beyond_comes_down", 0, 200, {UP, LEFT}, "000", "OFF", 7, 0, 201},
                    MxdrvCase{"ssg_beyond_stays_up", 0, 200, {UP, RIGHT}, "000", "OFF", 7, 0, 200}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeaveCase {
  const char* name;
  std::vector<uint8_t> keys;  // after the changes
  std::string panel_title;    // of the screen that shows at the end
};

class ControllerLeaves : public Controller, public testing::WithParamInterface<LeaveCase> {};

// Volume, a switch, the sample mode, fader speed and SSG volume changed; then left
// without RETURN.
TEST_P(ControllerLeaves, WithoutReturnZindoGetsItsEntryValuesBackAndNothingElseIsWritten) {
  zindo_holds({10, 15}, {1, 0});
  mxdrv_holds(0x85, 0x33, 0x10);
  pcm16_count = 5;
  pcm16_limited = true;
  // Volume goes 10 to 12 in two sets and the volume control goes off in a third. Four UPs then
  // lead from item 1 over 0, 7 and 6 to item 5, where the count goes from 5 to 6; the fader speed
  // goes from 5 to 6 and the SSG volume from 111 to 110.
  std::vector<uint8_t> keys = {RIGHT, RIGHT, DOWN, RIGHT, UP, UP, UP, UP, RIGHT, DOWN, RIGHT, DOWN, LEFT};
  keys.insert(keys.end(), GetParam().keys.begin(), GetParam().keys.end());
  play(CONTROLLER, keys);
  const Calls sets = zindo_sets();
  // Three sets come from the changes and two from leaving, volume before switches.
  ASSERT_EQ(sets.size(), 5u);
  EXPECT_EQ(sets[3], (ZindoCall{SET_VOLUME, 0x0A0F}));
  EXPECT_EQ(sets[4], (ZindoCall{SET_SWITCHES, 0x0100}));
  EXPECT_EQ(machine.zindo()->volume().high, 10);
  EXPECT_EQ(machine.zindo()->volume().low, 15);
  EXPECT_EQ(machine.zindo()->switches().high, 1);
  EXPECT_EQ(machine.zindo()->switches().low, 0);
  // Bit 7 of 0x85 and the high byte 0x33 would both be lost if the work area were written, so
  // finding them here shows that it was not.
  EXPECT_EQ(mxdrv_fields(), (std::vector<uint8_t>{0x85, 0x33, 0x10}));
  EXPECT_EQ(pcm16_count, 5);
  EXPECT_TRUE(pcm16_limited);
  EXPECT_EQ(controller_cursor, 7);
  // The title just selects the reference picture. After ESC the panel still shows the changed
  // values, although the drivers have their entry values back; F7 and F8 lead to another screen,
  // drawn in its opening state.
  if (GetParam().panel_title == "ZINDO / MXDRV Controler") {
    EXPECT_EQ(first_difference(panel(), expected({"012", "OFF", "OFF", "000", "000", "006", "006", "110"}, 7, true)), "");
  } else if (GetParam().panel_title == "MXDRV Device Selector") {
    EXPECT_EQ(first_difference(panel(), panel_reference(devices_layout(DEVICES_AT_START, 0))), "");
  } else {
    EXPECT_EQ(first_difference(panel(), panel_reference(setup_layout(SETUP_AT_START, 0))), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, ControllerLeaves,
                         testing::Values(LeaveCase{"esc", {ESC}, "ZINDO / MXDRV Controler"},
                                         LeaveCase{"f7", {F7, ESC}, "MXDRV Device Selector"},
                                         LeaveCase{"f8", {F8, ESC}, "HERVO system construction"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controller, HomeThenReturnKeepsTheEntryValuesInEveryDriver) {
  zindo_holds({10, 15}, {1, 0});
  // Bit 7 and the high byte are 0 here, unlike in ControllerLeaves, because RETURN writes the
  // fader speed as a clean word and the fields could not otherwise match the entry.
  mxdrv_holds(0x05, 0, 0x10);
  play(CONTROLLER, {RIGHT, RIGHT, RIGHT, DOWN, RIGHT, UP, UP, UP, UP, RIGHT, DOWN, RIGHT, HOME, RETURN});
  // The first four calls are the steps up to 13 and the switch going off. HOME sends the last two,
  // and RETURN adds none.
  EXPECT_EQ(zindo_sets(), (Calls{{SET_VOLUME, 0x0B0F},
                                 {SET_VOLUME, 0x0C0F},
                                 {SET_VOLUME, 0x0D0F},
                                 {SET_SWITCHES, 0x0000},
                                 {SET_VOLUME, 0x0A0F},
                                 {SET_SWITCHES, 0x0100}}));
  EXPECT_EQ(machine.zindo()->volume().high, 10);
  EXPECT_EQ(machine.zindo()->switches().high, 1);
  EXPECT_EQ(pcm16_count, 0);
  EXPECT_FALSE(pcm16_limited);
  EXPECT_EQ(mxdrv_fields(), (std::vector<uint8_t>{0x05, 0, 0x10}));
  // The screen stays open with the cursor where it was, every value as at the entry.
  EXPECT_EQ(controller_cursor, 6);
  EXPECT_EQ(first_difference(panel(), expected({"010", "ON", "OFF", "000", "000", "ON", "005", "111"}, 6, true)), "");
}

TEST_F(Controller, TheCursorStandsWhereItWasLeft) {
  play(CONTROLLER, {DOWN, DOWN, DOWN, ESC});
  play(CONTROLLER, {ESC});
  EXPECT_EQ(first_difference(panel(), expected(CONTROLLER_AT_START, 3)), "");
  // Leaves the first play with the cursor on 3, so UP puts it on 2; RETURN must keep that row just
  // as ESC did.
  play(CONTROLLER, {UP, RETURN});
  play(CONTROLLER, {ESC});
  EXPECT_EQ(first_difference(panel(), expected(CONTROLLER_AT_START, 2)), "");
}

}  // namespace
}  // namespace screens
