// 8.3 names: which host names DOS sees, how a program's names are cut and compared.
#include <gtest/gtest.h>

#include "machine/dos/names.h"

namespace machine::dos {
namespace {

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
    EXPECT_FALSE(dos) << *dos;
  }
}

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

TEST(FcbNames, ProgramNamesAreUpperCasedAndCutAsDosCutsThem) {
  EXPECT_EQ(from_fcb(*to_fcb("song.mdx", false)), "SONG.MDX");
  EXPECT_EQ(from_fcb(*to_fcb("LongFileName.mdxx", false)), "LONGFILE.MDX");
  EXPECT_EQ(from_fcb(*to_fcb("readme", false)), "README");
  EXPECT_EQ(from_fcb(*to_fcb("..", false)), "..");
  // A Shift-JIS character stays whole, its trail byte (here 61h, "a") not upper-cased.
  EXPECT_EQ(from_fcb(*to_fcb("\x83\x61x.mdx", false)), "\x83\x61X.MDX");
  EXPECT_FALSE(to_fcb("a.b.c", false));
  EXPECT_FALSE(to_fcb(".mdx", false));
  EXPECT_FALSE(to_fcb("*.mdx", false));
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
