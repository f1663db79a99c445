// MDXS.MDV: the records that apply to a song are sent to MXDRV in file order, default
// records up to the song's own, within the devices MXDRV offers and never one device
// for two parts; the loader then shows and keeps what MXDRV holds.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "screens/part_state.h"
#include "song/selector_run.h"

namespace song {
namespace {

using Devices = std::array<uint8_t, 8>;

// Makes one 16-byte record. resize pads a short key with spaces to eight bytes and would cut a
// longer one; \"SONG.MDX\" fills the eight exactly.
std::string record(const std::string& key, const Devices& devices) {
  std::string bytes = key;
  bytes.resize(8, ' ');
  bytes.append(devices.begin(), devices.end());
  return bytes;
}

// What MXDRV holds when no record was sent. The two default assignments below differ from it, and
// from each other, in every place, so the result tells which record came last.
constexpr Devices START = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr Devices FIRST_DEFAULT = {2, 1, 4, 3, 6, 5, 8, 7};
// Runs up to 11, the highest device accepted here, and has 0 twice: parts without a device do not
// count as sharing one.
constexpr Devices SONG_DEVICES = {9, 10, 11, 0, 0, 1, 2, 3};
constexpr Devices LAST_DEFAULT = {8, 7, 6, 5, 4, 3, 2, 1};
constexpr Devices NIGHT_DEVICES = {3, 4, 5, 6, 7, 8, 9, 10};

// One table, the entry chosen with it, and the two assignments to compare afterwards.
struct TableCase {
  std::string name;
  std::string table;  // empty: no MDXS.MDV
  std::string entry;  // the list entry chosen: SONG.MDX, OTHER.MDX or NIGHT.KDD
  Devices assigned;   // what MXDRV holds afterwards
  // What the loader keeps as the song's own assignment. It differs from assigned when the song's
  // record was read but not sent.
  Devices song_devices;
};

class DeviceTable : public SelectorRun, public testing::WithParamInterface<TableCase> {};

TEST_P(DeviceTable, SendsTheRecordsThatApply) {
  const TableCase& c = GetParam();
  if (!c.table.empty()) folder.add_file("MDXS.MDV", c.table);
  // The text ends at the 0x1A byte and the song name SONG follows, running to the end of the file
  // without a closing zero.
  folder.add_file("NIGHT.KDD", std::string("w\x1ASONG", 6));
  folder.add_file("OTHER.MDX", song_bytes("Other", ""));
  folder.add_file("SONG.MDX", song_bytes("Song", ""));
  // The list: NIGHT.KDD, OTHER.MDX, SONG.MDX.
  const std::map<std::string, std::string> keys = {
      {"NIGHT.KDD", "RETURN wait:500 ESC"}, {"OTHER.MDX", "RIGHT RETURN"}, {"SONG.MDX", "RIGHT RIGHT RETURN"}};
  // at() throws for an entry without keys in the map, so a mistyped case fails instead of running
  // with no keys.
  run(keys.at(c.entry));
  EXPECT_EQ(mxdrv()["assignment"].get<std::vector<int>>(), std::vector<int>(c.assigned.begin(), c.assigned.end()));
  EXPECT_EQ(std::vector<int>(std::begin(screens::song_devices), std::end(screens::song_devices)),
            std::vector<int>(c.song_devices.begin(), c.song_devices.end()));
  EXPECT_EQ(std::vector<int>(std::begin(screens::part_devices), std::end(screens::part_devices)),
            std::vector<int>(c.assigned.begin(), c.assigned.end()));
}

// The song's record stands between two defaults. SONG must stop at its own record and never reach
// the last default; OTHER has none and takes both defaults, the last one winning.
const std::string THREE_RECORDS =
    record("*", FIRST_DEFAULT) + record("SONG", SONG_DEVICES) + record("* other", LAST_DEFAULT);

// Forty bytes are 16 + 16 + 8, and the last eight hold a key without devices, so SONG keeps the
// first default. Devices 12 and 255 lie above 11 and become 0 before the assignment is kept or
// sent. In the overlap case device 1 stands for two parts: MXDRV keeps the default before it,
// while song_devices shows the record. The KDD entry is looked up as NIGHT, not as the SONG it
// loads.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceTable,
    testing::Values(
        TableCase{"NoFile", "", "SONG.MDX", START, START},
        TableCase{"TheSongsRecordAfterADefault", THREE_RECORDS, "SONG.MDX", SONG_DEVICES, SONG_DEVICES},
        TableCase{"EveryDefaultForAnotherSong", THREE_RECORDS, "OTHER.MDX", LAST_DEFAULT, LAST_DEFAULT},
        TableCase{"AKddEntryByItsOwnName", THREE_RECORDS + record("NIGHT", NIGHT_DEVICES), "NIGHT.KDD", NIGHT_DEVICES,
                  NIGHT_DEVICES},
        TableCase{"FortyBytesAreTwoRecords", record("*", FIRST_DEFAULT) + record("OTHER", LAST_DEFAULT) + "SONG    ",
                  "SONG.MDX", FIRST_DEFAULT, FIRST_DEFAULT},
        TableCase{"DevicesAboveTheCountBecomeNone", record("SONG", {12, 2, 255, 11, 1, 0, 3, 4}), "SONG.MDX",
                  {0, 2, 0, 11, 1, 0, 3, 4}, {0, 2, 0, 11, 1, 0, 3, 4}},
        TableCase{"AnOverlapIsNotSent", record("*", FIRST_DEFAULT) + record("SONG", {1, 1, 2, 3, 4, 5, 6, 7}),
                  "SONG.MDX", FIRST_DEFAULT, {1, 1, 2, 3, 4, 5, 6, 7}},
        TableCase{"TheKeyIsExact", record("song", SONG_DEVICES) + record("SONG.MDX", SONG_DEVICES), "SONG.MDX", START,
                  START},
        TableCase{"ARecordAsLongAsTheKey", record("OTHER", SONG_DEVICES), "OTHER.MDX", SONG_DEVICES, SONG_DEVICES}),
    [](const auto& info) { return info.param.name; });

// A plain TEST_F can share the parameterised fixture as long as it does not call GetParam, which
// has no value here.
TEST_F(DeviceTable, TheDeviceColumnShowsWhatMxdrvHoldsWithSwitchedOffPartsDimmed) {
  folder.add_file("MDXS.MDV", record("SONG", SONG_DEVICES));
  folder.add_file("SONG.MDX", song_bytes("Song", ""));
  // Part B switched off before the song is chosen.
  run("2 RETURN");
  // MXDRV gets 0 for the part that is switched off, in place of the 10 in the record.
  const Devices expected = {9, 0, 11, 0, 0, 1, 2, 3};
  EXPECT_EQ(mxdrv()["assignment"].get<std::vector<int>>(), std::vector<int>(expected.begin(), expected.end()));
  EXPECT_EQ(screens::part_devices[1], 10) << "part B keeps its device for when it is switched on";
  // Part 0 has device 9 and is on, part 1 has device 10 but is off and so dimmed, and part 3 has
  // no device and shows dashes.
  for (auto [part, name, colour] : {std::tuple{0, "SSG 1", display::COLOUR_WHITE},
                                    std::tuple{1, "SSG 2", display::COLOUR_SHADOW},
                                    std::tuple{3, "------", display::COLOUR_WHITE}}) {
    const int row = screens::part_label_row(part);
    // Seven characters of eight dots from column 9 cover x 72 to 128, which is just the area
    // compared.
    EXPECT_EQ(picture(72, row, 128, row + 8), screens::reference_picture(
                                                   [&] { display::put_small_text(colour, 9, row, name, 7); }, 72, row,
                                                   128, row + 8))
        << "part " << part;
  }
}

}  // namespace
}  // namespace song
