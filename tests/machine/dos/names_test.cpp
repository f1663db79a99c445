// 8.3 names: which host names DOS sees, how a program's names are cut and compared.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "machine/dos/names.h"

namespace machine::dos {
namespace {

// Tests the rules for names at three levels. dos_name_of judges a host name by itself, and
// folder_names gives names to a whole folder at once, since an alias depends on the names beside
// it. to_fcb turns what a program passes into fixed name and extension fields, from_fcb turns
// these back into text, and matches compares a pattern with a name in that form. Shift-JIS names
// run through the levels because lengths count in bytes and a two-byte character must not be
// split.
struct HostNameCase {
  const char* host;
  const char* dos;  // nullptr: invisible
};

void PrintTo(const HostNameCase& c, std::ostream* os) { *os << '"' << c.host << '"'; }

class HostNames : public testing::TestWithParam<HostNameCase> {};

TEST_P(HostNames, FitEightThreeOrAreInvisible) {
  std::optional<std::string> dos = dos_name_of(GetParam().host);
  if (GetParam().dos) {
    EXPECT_EQ(dos, GetParam().dos);
  } else {
    // The message is built only if the check fails, which is when dos holds a value to print.
    EXPECT_FALSE(dos) << *dos;
  }
}

// Length counts in Shift-JIS bytes, not characters: the half-width kana take one byte each and fit
// with five, while the five full-width characters of the next case take ten and do not. Eight and
// three are the limits, as 12345678.ABC and the nine digits after it show.
INSTANTIATE_TEST_SUITE_P(Cases, HostNames,
                         testing::Values(HostNameCase{"song.mdx", "SONG.MDX"}, HostNameCase{"README", "README"},
                                         HostNameCase{"12345678.ABC", "12345678.ABC"},
                                         HostNameCase{"a_b-c~1.$$$", "A_B-C~1.$$$"},
                                         HostNameCase{"123456789.MDX", nullptr}, HostNameCase{"song.mdxx", nullptr},
                                         HostNameCase{"two.dots.mdx", nullptr}, HostNameCase{".profile", nullptr},
                                         HostNameCase{"trailing.", nullptr}, HostNameCase{"sp ace.mdx", nullptr},
                                         HostNameCase{"a+b.mdx", nullptr}, HostNameCase{"a[1].mdx", nullptr},
                                         HostNameCase{"曲.mdx", "\x8B\xC8.MDX"}, HostNameCase{"ﾄﾞﾗｸｴ.mdx", "\xC4\xDE\xD7\xB8\xB4.MDX"},
                                         HostNameCase{"ドラクエ３.mdx", nullptr}, HostNameCase{"😀.mdx", nullptr},
                                         HostNameCase{"\xFF.mdx", nullptr}, HostNameCase{".", nullptr},
                                         HostNameCase{"..", nullptr}, HostNameCase{"", nullptr}));

// The DOS name each host name of a folder gets, by host name.
std::map<std::string, std::string> dos_names(std::vector<std::string> hosts) {
  std::map<std::string, std::string> names;
  // Keyed by host name, so the order of the input drops out of comparisons. A host name that gets
  // no DOS name has no entry.
  for (const HostName& name : folder_names(hosts).names) names[name.host] = name.dos;
  return names;
}

struct AliasCase {
  std::vector<std::string> hosts;
  std::map<std::string, std::string> expected;  // host -> DOS name, every host shown
};

void PrintTo(const AliasCase& c, std::ostream* os) { *os << '"' << c.hosts.front() << "\" ..."; }

class FolderAliases : public testing::TestWithParam<AliasCase> {};

TEST_P(FolderAliases, NamesThatDoNotFitGetTheirTildeAlias) {
  EXPECT_EQ(dos_names(GetParam().hosts), GetParam().expected);
  // readdir order does not matter.
  std::vector<std::string> reversed(GetParam().hosts.rbegin(), GetParam().hosts.rend());
  EXPECT_EQ(dos_names(reversed), GetParam().expected);
}

// An alias drops spaces, signs DOS does not allow and dots before the last, keeps up to six bytes
// and adds a tilde and a number: "Rain on me" gives RAINON~1. The extension is cut to three bytes,
// so "text" becomes TEX, and of four two-byte characters only the first stays, as a second would
// need a fourth byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderAliases,
    testing::Values(
        AliasCase{{"Castle in the sky.mdx", "Rain on me.mdx"},
                  {{"Castle in the sky.mdx", "CASTLE~1.MDX"}, {"Rain on me.mdx", "RAINON~1.MDX"}}},
        // The upper-case twin keeps the name; the alias goes on in byte order.
        AliasCase{{"song.mdx", "SONG.MDX", "song.mdxx", "Song.mdx"},
                  {{"SONG.MDX", "SONG.MDX"}, {"Song.mdx", "SONG~1.MDX"}, {"song.mdx", "SONG~2.MDX"},
                   {"song.mdxx", "SONG~3.MDX"}}},
        // Of twins none of which is upper case, the first in byte order keeps it.
        AliasCase{{"song.mdx", "Song.mdx"}, {{"Song.mdx", "SONG.MDX"}, {"song.mdx", "SONG~1.MDX"}}},
        // A host name that looks like an alias is a name that fits: it is taken first.
        AliasCase{{"Castle in the sky.mdx", "CASTLE~1.MDX"},
                  {{"CASTLE~1.MDX", "CASTLE~1.MDX"}, {"Castle in the sky.mdx", "CASTLE~2.MDX"}}},
        AliasCase{{"two.dots.mdx", "archive.tar.gz", "notes.text", "trailing.", "sp ace", "a+b=c.mdx", "x.m d x"},
                  {{"two.dots.mdx", "TWODOT~1.MDX"},
                   {"archive.tar.gz", "ARCHIV~1.GZ"},
                   {"notes.text", "NOTES~1.TEX"},
                   {"trailing.", "TRAILI~1"},
                   {"sp ace", "SPACE~1"},
                   {"a+b=c.mdx", "ABC~1.MDX"},
                   {"x.m d x", "X~1.MDX"}}},
        // Characters without a Shift-JIS code are left out; Japanese stays whole.
        AliasCase{{"Café olé.mdx", "ドラクエ３.mdx", "曲曲曲曲曲.mdx", "ab曲曲.テキスト"},
                  {{"Café olé.mdx", "CAFOL~1.MDX"},
                   {"ドラクエ３.mdx", "\x83\x68\x83\x89\x83\x4E~1.MDX"},
                   {"曲曲曲曲曲.mdx", "\x8B\xC8\x8B\xC8\x8B\xC8~1.MDX"},
                   {"ab曲曲.テキスト", "AB\x8B\xC8\x8B\xC8~1.\x83\x65"}}},
        AliasCase{{"folder name", "FOLDER~1"}, {{"FOLDER~1", "FOLDER~1"}, {"folder name", "FOLDER~2"}}}));

TEST(FolderAliases, TenAndMoreAliasesOfOneBaseShortenIt) {
  std::vector<std::string> hosts;
  // A name has eight bytes, tilde and number included. One digit leaves six for the base,
  // TRACKN~9; two digits leave five, TRACK~10.
  for (int i = 1; i <= 12; ++i) hosts.push_back("track number " + std::to_string(i) + ".mdx");
  std::set<std::string> got;
  for (const auto& [host, dos] : dos_names(hosts)) got.insert(dos);
  std::set<std::string> expected{"TRACK~10.MDX", "TRACK~11.MDX", "TRACK~12.MDX"};
  for (int i = 1; i <= 9; ++i) expected.insert("TRACKN~" + std::to_string(i) + ".MDX");
  EXPECT_EQ(got, expected);
  // In byte order: "... 1.mdx", "... 10.mdx", "... 11.mdx", "... 12.mdx", "... 2.mdx".
  EXPECT_EQ(dos_names(hosts)["track number 2.mdx"], "TRACKN~5.MDX");
}

TEST(FolderAliases, NamesThatFitAndLookLikeAliasesAreSteppedOver) {
  std::vector<std::string> hosts{"track number 1.mdx", "TRACK~10.MDX", "TRACK~11.mdx"};
  // Together with the two names above, these take every number from 1 to 11, so the long name must
  // go on to 12, on the shorter base.
  for (int i = 1; i <= 9; ++i) hosts.push_back("TRACKN~" + std::to_string(i) + ".MDX");
  std::map<std::string, std::string> names = dos_names(hosts);
  EXPECT_EQ(names["TRACK~10.MDX"], "TRACK~10.MDX");
  EXPECT_EQ(names["TRACK~11.mdx"], "TRACK~11.MDX");
  EXPECT_EQ(names["TRACKN~7.MDX"], "TRACKN~7.MDX");
  EXPECT_EQ(names["track number 1.mdx"], "TRACK~12.MDX");
}

TEST(FolderAliases, AnUnrelatedNameLeavesTheOthersAsTheyWere) {
  std::vector<std::string> hosts{"Rain on me.mdx", "Castle in the sky.mdx", "Castle in the rain.mdx"};
  std::map<std::string, std::string> before = dos_names(hosts);
  // One new name sorts before the others and one after them, and neither shares the base CASTLE.
  // Numbers count within a base, so the two Castle songs must keep theirs.
  hosts.push_back("Another song.mdx");
  hosts.push_back("Zebra crossing.mdx");
  std::map<std::string, std::string> after = dos_names(hosts);
  for (const auto& [host, dos] : before) EXPECT_EQ(after[host], dos) << host;
}

TEST(FolderAliases, NamesWithNothingToShowAreCountedAndHiddenOnesLeftOut) {
  // Of eight names one is shown and four are counted as unshown: two that are not valid UTF-8, one
  // whose only character has no Shift-JIS code, and one made up of signs that are dropped. The
  // three that begin with a dot are left out without being counted.
  FolderNames names = folder_names({"\xFF.mdx", "😀.mdx", "+++", "ok\xC3.mdx", ".profile", ".", "..", "SONG.MDX"});
  ASSERT_EQ(names.names.size(), 1u);
  EXPECT_EQ(names.names[0].dos, "SONG.MDX");
  // "ok\xC3.mdx" is among the four: a broken byte rules out the whole name, and no alias is made
  // from the "ok" that could be read.
  EXPECT_EQ(names.unshown, 4u);
}

TEST(FcbNames, ProgramNamesAreUpperCasedAndCutAsDosCutsThem) {
  EXPECT_EQ(from_fcb(*to_fcb("song.mdx", false)), "SONG.MDX");
  // A program's long name is simply cut to eight and three. It gets no alias, so it does not lead
  // to the host file of that long name.
  EXPECT_EQ(from_fcb(*to_fcb("LongFileName.mdxx", false)), "LONGFILE.MDX");
  EXPECT_EQ(from_fcb(*to_fcb("readme", false)), "README");
  // The parent folder's name is accepted, although other names that begin with a dot are refused
  // below.
  EXPECT_EQ(from_fcb(*to_fcb("..", false)), "..");
  // A Shift-JIS character stays whole, its trail byte (here 61h, "a") not upper-cased.
  EXPECT_EQ(from_fcb(*to_fcb("\x83\x61x.mdx", false)), "\x83\x61X.MDX");
  EXPECT_FALSE(to_fcb("a.b.c", false));
  EXPECT_FALSE(to_fcb(".mdx", false));
  // The second argument says whether wildcards are allowed, so the same text would pass as a
  // pattern.
  EXPECT_FALSE(to_fcb("*.mdx", false));
  // Allowing wildcards does not let in other signs, nor an empty name.
  EXPECT_FALSE(to_fcb("a|b", true));
  EXPECT_FALSE(to_fcb("", true));
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern << " " << c.name; }

class Patterns : public testing::TestWithParam<MatchCase> {};

TEST_P(Patterns, CompareFieldByField) {
  const MatchCase& c = GetParam();
  // Both results are dereferenced unchecked, so a case needs a pattern and a name that to_fcb
  // accepts.
  EXPECT_EQ(matches(*to_fcb(c.pattern, true), *to_fcb(c.name, false)), c.match) << c.pattern << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Patterns,
    testing::Values(MatchCase{"*.*", "SONG.MDX", true}, MatchCase{"*.*", "README", true}, MatchCase{"*.*", "..", true},
                    MatchCase{"*.mdx", "SONG.MDX", true}, MatchCase{"*.MDX", "SONG.KDD", false},
                    MatchCase{"*", "README", true}, MatchCase{"*", "SONG.MDX", false},
                    MatchCase{"S*.M?X", "SONG.MDX", true}, MatchCase{"?", "A", true}, MatchCase{"?", "AB", false},
                    MatchCase{"????", "AB", true}, MatchCase{"*x.mdx", "SONG.MDX", true},
                    MatchCase{"song.mdx", "SONG.MDX", true}, MatchCase{"SONG", "SONG.MDX", false}));

}  // namespace
}  // namespace machine::dos
