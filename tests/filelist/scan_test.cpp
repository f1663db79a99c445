// Reading a directory into the file list: the parent entry, which directories and
// files are taken, the 1,025-entry cut, the sort and the device table file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "filelist/scan.h"
#include "machine/machine.h"
#include "screens/settings.h"
#include "support/run_on.h"
#include "support/temp_folder.h"

namespace filelist {
namespace {

using hervo::test::TempFolder;

// An entry as "kind name": P parent, D directory, K KDD file, M song.
std::string entry_text(const FileEntry& entry) {
  // The kind value is the position in this string: 1 is P, 2 is D, 4 is K and 8 is M. The values
  // between are no single kind and read as "?".
  const char* kinds = "?PD?K???M";
  const uint16_t kind = entry.flags & KIND_MASK;
  // The bound keeps larger values from reading past the string. A marked song reads "M* B.MDX", so
  // a mark left over shows up in a comparison.
  return std::string(1, kind <= KIND_MDX ? kinds[kind] : '?') + (entry.flags & MARKED ? "* " : " ") + entry.name;
}

std::vector<std::string> listed() {
  std::vector<std::string> out;
  for (uint16_t i = 0; i < file_list.count; ++i) out.push_back(entry_text(file_list.entries[i]));
  return out;
}

// Holds the returned count apart from the entries, which are read from file_list up to its own
// count, so a test notices when the two disagree.
struct Scan {
  uint16_t count = 0;
  std::vector<std::string> entries;
};

// Scans `start` ("A:\" or "A:\SUB") of a machine whose drive A: is `folder`.
Scan scan(const TempFolder& folder, const std::string& start = "A:\\", bool sorted = true,
          std::vector<std::pair<std::string, std::string>> attribs = {}) {
  machine::MachineConfig config;
  config.drives['A'] = folder.str();
  config.start = start;
  config.attribs = std::move(attribs);
  machine::Machine m(config);
  // The setting is global and not part of the machine. It goes back to 0xFF after the run, so an
  // unsorted scan does not change the order in later tests.
  screens::settings.file_sort = sorted ? 0xFF : 0x00;
  Scan result;
  test_support::run_on(m, [&] { result.count = scan_directory(); });
  screens::settings.file_sort = 0xFF;
  result.entries = listed();
  return result;
}

using Entries = std::vector<std::string>;

struct ScanCase {
  const char* label;
  // Fills the folder before the machine is made. The order of the calls matters in the unsorted
  // cases, where entries are expected in the order they were added.
  std::function<void(TempFolder&)> make;
  const char* start;
  bool sorted;
  // DOS paths with attribute letters, handed to the machine's configuration rather than set on the
  // files themselves.
  std::vector<std::pair<std::string, std::string>> attribs;
  Entries expected;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.label; }

class DirectoryScan : public testing::TestWithParam<ScanCase> {};

TEST_P(DirectoryScan, ListsWhatTheDirectoryHolds) {
  const ScanCase& c = GetParam();
  TempFolder folder;
  c.make(folder);
  const Scan result = scan(folder, c.start, c.sorted, c.attribs);
  EXPECT_EQ(result.count, c.expected.size());
  EXPECT_EQ(result.entries, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryScan,
    testing::Values(
        ScanCase{"empty_subdirectory", [](TempFolder& f) { f.add_folder("SUB"); }, "A:\\SUB", true, {},
                 {"P <UP DIR>"}},
        ScanCase{"root_starts_with_its_first_directory",
                 [](TempFolder& f) {
                   // The song is added first but expected last: directories come before files even
                   // without sorting. A root has no parent entry, so the list begins with ZETA.
                   f.add_file("TUNE.MDX");
                   f.add_folder("ZETA");
                   f.add_folder("ALPHA");
                 },
                 "A:\\", false, {}, {"D ZETA", "D ALPHA", "M TUNE.MDX"}},
        ScanCase{"unsorted_keeps_dos_order_with_songs_mixed",
                 [](TempFolder& f) {
                   // Directories and files each keep the order they were added in. The KDD file
                   // stays between the two songs, so files of both kinds are taken in one order.
                   f.add_file("SUB/B.MDX");
                   f.add_file("SUB/C.KDD");
                   f.add_folder("SUB/Y");
                   f.add_file("SUB/A.MDX");
                   f.add_folder("SUB/X");
                 },
                 "A:\\SUB", false, {}, {"P <UP DIR>", "D Y", "D X", "M B.MDX", "K C.KDD", "M A.MDX"}},
        ScanCase{"sorted_by_kind_then_name",
                 [](TempFolder& f) {
                   // A.MDX comes after B.KDD because the kind decides before the name; names only
                   // order entries of one kind.
                   f.add_file("SUB/A.MDX");
                   f.add_file("SUB/B.KDD");
                   f.add_folder("SUB/Y");
                   f.add_file("SUB/A.KDD");
                   f.add_folder("SUB/X");
                 },
                 "A:\\SUB", true, {}, {"P <UP DIR>", "D X", "D Y", "K A.KDD", "K B.KDD", "M A.MDX"}},
        ScanCase{"other_files_passed_over_and_lower_case_names_upper_cased",
                 [](TempFolder& f) {
                   // Neither the sound bank nor the device table file counts as an entry, though
                   // both lie beside the songs.
                   f.add_file("README.TXT");
                   f.add_file("BANK.PDX");
                   f.add_file("MDXS.MDV");
                   f.add_file("song.mdx");
                 },
                 "A:\\", true, {}, {"M SONG.MDX"}},
        ScanCase{"a_directory_with_a_dot_is_a_directory",
                 [](TempFolder& f) { f.add_folder("OLD.MDX"); }, "A:\\", true, {}, {"D OLD.MDX"}},
        ScanCase{"read_only_listed_hidden_and_system_not",
                 [](TempFolder& f) {
                   f.add_file("R.MDX");
                   f.make_read_only("R.MDX");
                   f.add_file("H.MDX");
                   f.add_file("S.KDD");
                   f.add_file("P.KDD");
                 },
                 "A:\\", true, {{"A:\\H.MDX", "H"}, {"A:\\S.KDD", "S"}}, {"K P.KDD", "M R.MDX"}},
        ScanCase{"only_plain_directories",
                 [](TempFolder& f) {
                   // One further attribute, even read-only or archive, is enough to keep a
                   // directory out. Files are treated differently: a read-only song is listed.
                   f.add_folder("PLAIN");
                   f.add_folder("READONLY");
                   f.add_folder("HIDDEN");
                   f.add_folder("SYSTEM");
                   f.add_folder("ARCHIVE");
                 },
                 "A:\\", true,
                 {{"A:\\READONLY", "R"}, {"A:\\HIDDEN", "H"}, {"A:\\SYSTEM", "S"}, {"A:\\ARCHIVE", "A"}},
                 {"D PLAIN"}},
        ScanCase{"empty_root", [](TempFolder&) {}, "A:\\", true, {}, {}},
        ScanCase{"root_of_other_files", [](TempFolder& f) { f.add_file("NOTES.TXT"); }, "A:\\", true, {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DirectoryScanEmpty, LeavesNoFileInTheFirstName) {
  TempFolder folder;
  // An entry from an earlier directory. With nothing found, its name has to give way to the text
  // for an empty list.
  file_list.entries[0] = {KIND_MDX, "OLD.MDX"};
  EXPECT_EQ(scan(folder).count, 0);
  EXPECT_STREQ(file_list.entries[0].name, ">No file<");
}

TEST(DirectoryScanState, LeavesCursorPageAndMarksOfTheCallerAlone) {
  TempFolder folder;
  folder.add_file("A.MDX");
  folder.add_file("B.MDX");
  // Neither value fits a list of two entries, yet both are still there after the scan: setting
  // them for the new directory is left to the caller.
  file_list.cursor = 5;
  file_list.page_start = 42;
  file_list.entries[1].flags = KIND_MDX | MARKED;
  // Entry 1 was marked before the scan and reads "M B.MDX" without a star, so its flags are
  // written anew.
  EXPECT_EQ(scan(folder).entries, (Entries{"M A.MDX", "M B.MDX"}));
  EXPECT_EQ(file_list.cursor, 5);
  EXPECT_EQ(file_list.page_start, 42);
}

// Names that sort the other way round from the order DOS gives them: S1029 is the
// oldest, S0000 the newest.
void add_songs(TempFolder& folder, const std::string& prefix, int count) {
  for (int i = count - 1; i >= 0; --i) {
    char name[16];
    // The zeros in front make byte order the same as number order, which the sorted tests count
    // on.
    std::snprintf(name, sizeof name, "S%04d.MDX", i);
    folder.add_file(prefix + name);
  }
}

TEST(DirectoryScanLimit, KeepsTheFirst1025ThatDosReturnsAndSortsThemAfterTheCut) {
  TempFolder folder;
  add_songs(folder, "", 1030);
  const Scan result = scan(folder);
  ASSERT_EQ(result.count, 1025);
  // DOS returns S1029 down to S0000, and the first 1,025 of them end at S0005. Sorting before the
  // cut would give S0000 to S1024 instead.
  EXPECT_EQ(result.entries.front(), "M S0005.MDX");
  EXPECT_EQ(result.entries.back(), "M S1029.MDX");
}

TEST(DirectoryScanLimit, CountsTheParentAndTheDirectoriesIn) {
  TempFolder folder;
  folder.add_folder("SUB/D1");
  folder.add_folder("SUB/D2");
  add_songs(folder, "SUB/", 1030);
  const Scan result = scan(folder, "A:\\SUB", false);
  ASSERT_EQ(result.count, 1025);
  EXPECT_EQ(result.entries[0], "P <UP DIR>");
  EXPECT_EQ(result.entries[2], "D D2");
  EXPECT_EQ(result.entries[3], "M S1029.MDX");
  // The parent and two directories take indices 0 to 2, which leaves 1,022 places for songs: S1029
  // down to S0008.
  EXPECT_EQ(result.entries[1024], "M S0008.MDX");
}

TEST(DirectoryScanLimit, DirectoriesMayFillTheWholeList) {
  TempFolder folder;
  for (int i = 0; i < 1030; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%04d", i);
    folder.add_folder(name);
  }
  folder.add_file("LATE.MDX", {}, 0);  // the oldest file: DOS returns it first
  // Directories are taken before files, so the song finds no room although it is the oldest. Of
  // the 1,030 directories the last five, D1025 to D1029, are cut as well.
  const Scan result = scan(folder, "A:\\", false);
  ASSERT_EQ(result.count, 1025);
  EXPECT_EQ(result.entries[0], "D D0000");
  EXPECT_EQ(result.entries[1024], "D D1024");
}

TEST(DirectoryScanSort, CompareEntriesPutsKindBeforeName) {
  const FileEntry kdd_b{KIND_KDD, "B.KDD"}, mdx_a{KIND_MDX, "A.MDX"}, mdx_b{KIND_MDX, "B.MDX"};
  const FileEntry parent{KIND_PARENT, "<UP DIR>"}, dir_z{KIND_DIR, "Z"};
  // The names alone would give the opposite result, as "B" sorts after "A"; the kind has to be
  // compared first.
  EXPECT_LT(compare_entries(kdd_b, mdx_a), 0);
  EXPECT_GT(compare_entries(mdx_a, kdd_b), 0);
  EXPECT_LT(compare_entries(mdx_a, mdx_b), 0);
  EXPECT_EQ(compare_entries(mdx_a, mdx_a), 0);
  EXPECT_LT(compare_entries(parent, dir_z), 0);
  EXPECT_LT(compare_entries(dir_z, kdd_b), 0);
  // Names compare byte by byte, so a Shift-JIS lead byte (above 80h) sorts after ASCII.
  const FileEntry kanji{KIND_MDX, "\x8A\xBF.MDX"};
  // The bytes have to be compared as unsigned values: as a signed char, 8Ah would be negative and
  // come before "B".
  EXPECT_LT(compare_entries(mdx_b, kanji), 0);
}

TEST(DeviceTableFile, IsPresentOnlyWhereMdxsMdvOpens) {
  TempFolder folder;
  folder.add_file("WITH/MDXS.MDV", std::string(16, '\0'));
  folder.add_folder("WITHOUT");
  scan(folder, "A:\\WITH");
  EXPECT_TRUE(mdv_present);
  // The flag is still true from the scan before, so this one has to set it back and not merely
  // leave it alone.
  scan(folder, "A:\\WITHOUT");
  EXPECT_FALSE(mdv_present);
}

}  // namespace
}  // namespace filelist
