// The panel screens with songs: the device selector's two stored assignments after a
// load that applied a device table record, and the 16-bit sample mode chosen on the
// controller steering the next bank conversion.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screens/panel_screen_fixture.h"
#include "song/selector_run.h"
#include "support/pdx_builder.h"

namespace screens {
namespace {

using Devices = std::array<uint8_t, 8>;

// The reverse of the start assignment 1 to 8 differs from it in every place, so no part can match
// by chance when the wrong source was used.
constexpr Devices RECORD = {8, 7, 6, 5, 4, 3, 2, 1};

// The keys of one case and the devices they must leave, the first entry for part 0.
struct StoredCase {
  const char* name;
  std::string keys;
  Devices assigned;
};

class DevicesAfterALoad : public song::SelectorRun, public testing::WithParamInterface<StoredCase> {
 protected:
  // googletest builds a new fixture for each case, so this runs before every key sequence and no
  // case starts from the panel values of the one before.
  DevicesAfterALoad() { fresh_panel_state(); }
};

TEST_P(DevicesAfterALoad, HomeTakesTheRecordAppliedAndBsTheStartAssignment) {
  // The key takes eight bytes, the name padded with spaces, and the eight device bytes after it
  // make the record 16 bytes long.
  std::string record = "SONG    ";
  record.append(RECORD.begin(), RECORD.end());
  folder.add_file("MDXS.MDV", record);
  folder.add_file("SONG.MDX", song::song_bytes("Song", ""));
  run(GetParam().keys);
  const Devices& a = GetParam().assigned;
  // MXDRV's assignment and the screen's own part_devices are both compared, so a value that
  // reached only one of them fails.
  EXPECT_EQ(mxdrv()["assignment"].get<std::vector<int>>(), std::vector<int>(a.begin(), a.end()));
  EXPECT_EQ(std::vector<int>(std::begin(part_devices), std::end(part_devices)), std::vector<int>(a.begin(), a.end()));
}

// The first RETURN loads the song, F7 opens the device selector and the last RETURN stores. SPACE
// takes the first part from 8 to 0 and leaves the other seven. With ESC in place of RETURN, the
// assignment BS put up is dropped and the record stands.
INSTANTIATE_TEST_SUITE_P(
    Keys, DevicesAfterALoad,
    testing::Values(StoredCase{"as_loaded", "RETURN F7 RETURN", RECORD},
                    StoredCase{"a_change", "RETURN F7 SPACE RETURN", {0, 7, 6, 5, 4, 3, 2, 1}},
                    StoredCase{"home_after_a_change", "RETURN F7 SPACE RETURN F7 HOME RETURN", RECORD},
                    StoredCase{"bs", "RETURN F7 BS RETURN", {1, 2, 3, 4, 5, 6, 7, 8}},
                    StoredCase{"bs_then_home", "RETURN F7 BS HOME RETURN", RECORD},
                    StoredCase{"left_with_esc", "RETURN F7 BS ESC", RECORD}),
    [](const auto& info) { return std::string(info.param.name); });

struct SampleModeCase {
  const char* name;
  std::string keys;  // on the controller, before RETURN
  // The sample widths expected in slots 100 to 103, in that order.
  std::vector<int> bits;
};

class SampleModeSteersTheConversion : public song::SelectorRun, public testing::WithParamInterface<SampleModeCase> {
 protected:
  SampleModeSteersTheConversion() { fresh_panel_state(); }
};

TEST_P(SampleModeSteersTheConversion, FromTheNextLoadOn) {
  // The bank holds four samples of 16 equal bytes, one for each entry of bits.
  folder.add_file("BANK.PDX", test_support::make_pdx(std::vector<std::string>(4, std::string(16, '\x31'))));
  folder.add_file("SONG.MDX", song::song_bytes("Song", "BANK"));
  // The controller's cursor starts on item 0: item 5 is three rows up.
  run("F6 UP UP UP " + GetParam().keys + " RETURN RETURN wait:500");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(slot(100 + k).bits, GetParam().bits[size_t(k)]) << k;
}

// The first RETURN after the keys leaves the controller and the second loads the song, so the mode
// is stored before the bank is converted. One RIGHT goes from on to off and two more reach the
// mode where only the first two samples become 16-bit. The empty keys of the first case leave the
// mode as it starts.
INSTANTIATE_TEST_SUITE_P(Modes, SampleModeSteersTheConversion,
                         testing::Values(SampleModeCase{"on", "", {16, 16, 16, 16}},
                                         SampleModeCase{"off", "RIGHT", {8, 8, 8, 8}},
                                         SampleModeCase{"two", "RIGHT RIGHT RIGHT", {16, 16, 8, 8}},
                                         SampleModeCase{"on_again", "RIGHT LEFT", {16, 16, 16, 16}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screens
