// Find first / find next over a fixture folder: which names, in which order, with
// which attributes, and the DTA they leave.
#include <ctime>

#include <sys/stat.h>

#include "dos_fixture.h"

namespace machine::dos::test {
namespace {

// Fills one folder with names of many kinds and compares what searches give with lists written out
// by hand. The two parameterized fixtures derive from Find and reuse its folder and config, one
// varying the attributes searched for, the other the pattern. A test that needs a further file
// adds it before it makes its Machine. The later tests call find_first and find_next directly,
// where the current DTA holds the result and decides which search goes on.
class Find : public testing::Test {
 protected:
  Find() {
    folder.add_folder("SUB");
    folder.add_file("zeta.mdx", "zeta");
    folder.add_file("ALPHA.MDX", "alpha");
    folder.add_file("LongFileName.mdx");
    folder.add_file("two.dots.mdx");
    // Appears in no expected list, even with the hidden bit searched for: it is left out, not
    // shown as hidden.
    folder.add_file(".profile");
    folder.add_file("sp ace.mdx");
    folder.add_file("README");
    folder.add_file("ro.kdd");
    folder.make_read_only("ro.kdd");
    folder.add_file("hid.mdx");
    folder.add_file("sys.mdx");
    folder.add_folder("HIDDIR");
    // Same time: the name decides.
    folder.add_file("b_same.mdx", "", 2'000'000'000);
    // The expected lists put this one before b_same though it is added after it.
    folder.add_file("a_same.mdx", "", 2'000'000'000);
    // A FIFO is neither a file nor a folder, so no search may show it, not even one for its exact
    // name.
    mkfifo((folder / "pipe").c_str(), 0644);
    folder.add_file("SUB/inner.mdx");
    config = config_with({{'A', folder.str()}});
    // Hidden and system come from the config, not from the host's files. Paths and letters are
    // given in both cases here, and both must work.
    config.attribs = {{"A:\\HID.MDX", "H"}, {"A:\\sys.mdx", "s"}, {"A:\\HIDDIR", "H"}};
  }

  TempFolder folder;
  MachineConfig config;
};

struct AttribCase {
  uint16_t search;
  std::vector<Found> expected;
};

// GoogleTest finds this by the type of its argument and prints the case with it, instead of the
// raw bytes of the struct.
void PrintTo(const AttribCase& c, std::ostream* os) { *os << "search " << std::hex << c.search; }

class FindAttributes : public Find, public testing::WithParamInterface<AttribCase> {};

// Hidden, system and folder entries appear only if the search has all of their bits: HIDDIR is
// 0x12, so neither 0x10 nor 0x02 finds it, but 0x16 does. The read-only bit keeps nothing out:
// RO.KDD is in the list for 0x00.
TEST_P(FindAttributes, GiveEntriesWithAtMostTheSearchedBitsInDirectoryOrder) {
  Machine m(config);
  std::vector<Found> found;
  run(m, [&] { found = find_all("*.*", GetParam().search); });
  EXPECT_EQ(found, GetParam().expected);
}

const Found SUB{"SUB", 0x10}, ZETA{"ZETA.MDX", 0}, ALPHA{"ALPHA.MDX", 0}, README{"README", 0}, RO{"RO.KDD", 0x01},
    HID{"HID.MDX", 0x02}, SYS{"SYS.MDX", 0x04}, HIDDIR{"HIDDIR", 0x12}, B_SAME{"B_SAME.MDX", 0},
    A_SAME{"A_SAME.MDX", 0}, LONG{"LONGFI~1.MDX", 0}, DOTS{"TWODOT~1.MDX", 0}, SPACE{"SPACE~1.MDX", 0};

// The search for 0x08, a volume label, gives none of the files.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindAttributes,
    testing::Values(AttribCase{0x00, {ZETA, ALPHA, LONG, DOTS, SPACE, README, RO, A_SAME, B_SAME}},
                    AttribCase{0x01, {ZETA, ALPHA, LONG, DOTS, SPACE, README, RO, A_SAME, B_SAME}},
                    AttribCase{0x10, {SUB, ZETA, ALPHA, LONG, DOTS, SPACE, README, RO, A_SAME, B_SAME}},
                    AttribCase{0x02, {ZETA, ALPHA, LONG, DOTS, SPACE, README, RO, HID, A_SAME, B_SAME}},
                    AttribCase{0x04, {ZETA, ALPHA, LONG, DOTS, SPACE, README, RO, SYS, A_SAME, B_SAME}},
                    AttribCase{0x16, {SUB, ZETA, ALPHA, LONG, DOTS, SPACE, README, RO, HID, SYS, HIDDIR, A_SAME, B_SAME}},
                    AttribCase{0x08, {}}));

struct PatternCase {
  const char* pattern;
  uint16_t search;
  std::vector<std::string> expected;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.pattern << " search " << std::hex << c.search; }

class FindPatterns : public Find, public testing::WithParamInterface<PatternCase> {};

TEST_P(FindPatterns, MatchAsDosDoes) {
  Machine m(config);
  std::vector<std::string> found;
  run(m, [&] { found = names(find_all(GetParam().pattern, GetParam().search)); });
  EXPECT_EQ(found, GetParam().expected);
}

// A pattern without a dot has a blank extension, so "r*" finds README but not RO.KDD, and "*"
// finds just names without an extension. "LongFileName.mdx" is cut to LONGFILE.MDX, which is not
// the alias LONGFI~1.MDX, so it finds nothing. The "." and ".." entries count as folders and need
// 0x10.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindPatterns,
    testing::Values(PatternCase{"*.MDX", 0,
                                {"ZETA.MDX", "ALPHA.MDX", "LONGFI~1.MDX", "TWODOT~1.MDX", "SPACE~1.MDX", "A_SAME.MDX",
                                 "B_SAME.MDX"}},
                    PatternCase{"r*", 0, {"README"}}, PatternCase{"R*.*", 0, {"README", "RO.KDD"}},
                    PatternCase{"?eta.mdx", 0, {"ZETA.MDX"}}, PatternCase{"zeta.mdx", 0, {"ZETA.MDX"}},
                    PatternCase{"*", 0x10, {"SUB", "README"}}, PatternCase{"sub", 0x10, {"SUB"}},
                    PatternCase{"sub", 0x00, {}}, PatternCase{"A:\\SUB\\*.*", 0x10, {".", "..", "INNER.MDX"}},
                    PatternCase{"sub\\*.*", 0x00, {"INNER.MDX"}}, PatternCase{"SUB\\..\\RE*", 0, {"README"}},
                    PatternCase{"LongFileName.mdx", 0, {}},
                    PatternCase{"PIPE", 0, {}}, PatternCase{"*.PROFILE", 0x16, {}}));

TEST_F(Find, FillsTheDtaWithAttributeTimeDateSizeAndName) {
  tm when{};
  when.tm_year = 2021 - 1900;
  when.tm_mon = 3 - 1;
  when.tm_mday = 4;
  when.tm_hour = 5;
  when.tm_min = 6;
  when.tm_sec = 8;
  // Lets mktime work out whether summer time holds on that day, so that the hour stays 5 in local
  // time.
  when.tm_isdst = -1;
  folder.add_file("dated.bin", "12345", mktime(&when));
  Machine m(config);
  run(m, [&] {
    FarPtr dta = data_at(0x3000);
    rd::set_dta(dta);
    ASSERT_EQ(rd::find_first("DATED.BIN", 0), 0);
    EXPECT_EQ(runtime::peek8(dta + 0x15), 0x00);
    // Hours, minutes and seconds share one word, the seconds in steps of two: 8 seconds are stored
    // as 4.
    EXPECT_EQ(runtime::peek16(dta + 0x16), 5 << 11 | 6 << 5 | 4);
    // The year counts from 1980 and the month from 1: 41, 3 and 4.
    EXPECT_EQ(runtime::peek16(dta + 0x18), (2021 - 1980) << 9 | 3 << 5 | 4);
    // The size is 32 bits in two words, the low one first.
    EXPECT_EQ(runtime::peek16(dta + 0x1A), 5);
    EXPECT_EQ(runtime::peek16(dta + 0x1C), 0);
    char name[13];
    runtime::copy_out(name, dta + 0x1E, 13);
    // The name takes 9 of the 13 bytes. All 13 are compared, so the rest of the field must be
    // zeros and not only end in one.
    EXPECT_EQ(std::string(name, 13), std::string("DATED.BIN\0\0\0\0", 13));
    EXPECT_EQ(rd::find_next(), rd::ERROR_NO_MORE_FILES);
  });
}

TEST_F(Find, AJapaneseHostNameIsItsShiftJisName) {
  folder.add_file("曲.mdx", "kyoku");
  Machine m(config);
  run(m, [&] {
    // The program's side uses Shift-JIS bytes: the host's one character is the pair 8B C8 here.
    EXPECT_EQ(names(find_all("\x8B\xC8.*", 0)), (std::vector<std::string>{"\x8B\xC8.MDX"}));
    uint16_t handle = 0;
    EXPECT_EQ(rd::open("\x8B\xC8.mdx", 0, handle), 0);
  });
}

TEST_F(Find, TwoSearchesWithTwoDtasGoOnEachFromItsOwnPlace) {
  Machine m(config);
  run(m, [&] {
    FarPtr first = data_at(0x3000), second = data_at(0x3100);
    rd::set_dta(first);
    ASSERT_EQ(rd::find_first("*.MDX", 0), 0);
    rd::set_dta(second);
    ASSERT_EQ(rd::find_first("R*.*", 0), 0);
    // The second search began after the first had given ZETA.MDX. Going back to the first DTA must
    // give the match after that one, not restart or follow the second pattern.
    rd::set_dta(first);
    ASSERT_EQ(rd::find_next(), 0);
    EXPECT_STREQ(rd::read_find_result(first).name, "ALPHA.MDX");
    rd::set_dta(second);
    ASSERT_EQ(rd::find_next(), 0);
    EXPECT_STREQ(rd::read_find_result(second).name, "RO.KDD");
    EXPECT_EQ(rd::find_next(), rd::ERROR_NO_MORE_FILES);
    // A search that has ended stays ended, however often it is asked again.
    EXPECT_EQ(rd::find_next(), rd::ERROR_NO_MORE_FILES);
  });
}

TEST_F(Find, ReportsDosErrors) {
  Machine m(config);
  run(m, [&] {
    rd::set_dta(data_at(0x3000));
    // A DTA that no find first filled.
    EXPECT_EQ(rd::find_next(), rd::ERROR_NO_MORE_FILES);
    // The folder exists and only the match is missing, hence no more files. The calls below fail
    // on the way to the folder, hence path not found.
    EXPECT_EQ(rd::find_first("NOTHING.*", 0), rd::ERROR_NO_MORE_FILES);
    EXPECT_EQ(rd::find_first("NOPE\\*.*", 0x10), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::find_first("ZETA.MDX\\*.*", 0x10), rd::ERROR_PATH_NOT_FOUND);
    // Wildcards are allowed in the last part of a path only.
    EXPECT_EQ(rd::find_first("*\\*.*", 0x10), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::find_first("Q:*.*", 0x10), rd::ERROR_PATH_NOT_FOUND);
  });
}

}  // namespace
}  // namespace machine::dos::test
