// The MDX file around the tracks: title, bank name, the body's offsets, the track
// count, the voice records and included sources.
#include <gtest/gtest.h>

#include "compile_test_util.h"

namespace mml {
namespace {

// Offsets count from the start of the body, whose ten two-byte fields take 20 bytes. A starts at
// 20 and is 7 long, B at 27, and the seven empty tracks of 3 bytes put P at 48. Its 5 bytes end at
// 53, where the voice table begins.
TEST(Layout, ASmallSongIsByteForByteTheDocumentedLayout) {
  std::string source = VOICES +
                       "#title \"Hi\"\n"
                       "#pcmfile \"DRUMS.PDX\"\n"
                       "A @1 c\n"
                       "P d\n";
  std::vector<uint8_t> expected = {'H', 'i', 0x0D, 0x0A, 0x1A, 'D', 'R', 'U', 'M', 'S', '.', 'P', 'D', 'X', 0};
  // Body: voice table offset, nine track offsets, tracks A (7 bytes), B-H (3 each), P.
  std::vector<uint8_t> body = {0, 20 + 7 + 7 * 3 + 5, 0, 20, 0, 27, 0, 30, 0, 33, 0, 36, 0, 39, 0, 42, 0, 45, 0, 48};
  body.insert(body.end(), {0xFD, 1, 0xAD, 47, 0xF1, 0, 0});
  for (int t = 0; t < 7; ++t) body.insert(body.end(), {0xF1, 0, 0});
  body.insert(body.end(), {0xAF, 47, 0xF1, 0, 0});
  // Only @1 is used, so @0 of VOICES must not appear. The record is 3 bytes and six groups of four
  // equal ones, 27 in all, because the four operators of this voice are alike.
  std::vector<uint8_t> voice1 = {1, 7, 15};
  for (int group : {0x01, 0, 31, 0, 0, 0x0F}) voice1.insert(voice1.end(), 4, uint8_t(group));
  body.insert(body.end(), voice1.begin(), voice1.end());
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(compile_text(source).mdx, expected);
}

TEST(Layout, TheTitleIsShiftJisAndWithoutOneTheHeaderStillEndsWell) {
  test_support::MdxFile mdx = compile_mdx("#title \"夜桜 ハーヴォ\"\n");
  EXPECT_EQ(mdx.title, "\x96\xE9\x8D\xF7 \x83\x6E\x81\x5B\x83\x94\x83\x48");
  std::vector<uint8_t> bare = compile_text("").mdx;
  EXPECT_EQ(std::vector<uint8_t>(bare.begin(), bare.begin() + 4), (std::vector<uint8_t>{0x0D, 0x0A, 0x1A, 0x00}));
  // Four header bytes, 20 of offsets and nine empty tracks of 3 bytes make 51; with no voice used
  // there is no voice record.
  EXPECT_EQ(bare.size(), 4u + 20 + 9 * 3);
}

// Using one of Q to W is enough to get sixteen tracks. The switch byte stands in track A even
// when, as in the first source, A has no line of its own.
TEST(Layout, SixteenTracksWhenQToWAreUsedOrAskedFor) {
  for (const char* source : {"Q c\n", "#tracks 16\nA c\n"}) {
    test_support::MdxFile mdx = compile_mdx(source);
    ASSERT_EQ(mdx.tracks.size(), 16u) << source;
    EXPECT_EQ(mdx.tracks[0].front(), 0xE8) << "the PCM8 switch opens track A";
  }
  test_support::MdxFile mdx = compile_mdx("W c\n");
  // W is the last track, index 15, and starts straight with its note: the switch belongs to track
  // A alone.
  EXPECT_EQ(mdx.tracks[15], (std::vector<uint8_t>{0xAD, 47, 0xF1, 0, 0}));
  EXPECT_EQ(compile_mdx("#tracks 9\nP c\n").tracks.size(), 9u);
}

TEST(Layout, AVoiceRecordHoldsEveryFieldInRegisterOrder) {
  // Rows M1, C1, M2, C2; each value distinct so a misplaced one shows.
  std::string source =
      "@200 = {\n"
      " 31 10 3 7 2 40 1 2 3 1 1 ; M1\n"
      " 30 11 4 8 3 41 2 3 4 2 0 ; C1\n"
      " 29 12 5 9 4 42 3 4 5 3 1 ; M2\n"
      " 28 13 6 10 5 43 0 5 6 0 0 ; C2\n"
      " 5, 6, 13 }\n"
      "A @200\n";
  // The source gives the operators as M1, C1, M2, C2 but the record wants M1, M2, C1, C2, so the
  // middle two change places: TL 40, 41, 42, 43 becomes 40, 42, 41, 43. Fields that share a byte
  // are packed, as M1's DT1 3 and MUL 2 give 32h.
  std::vector<uint8_t> expected = {200, 6 << 3 | 5, 13,
                                   // DT1 << 4 | MUL: M1, M2, C1, C2
                                   0x32, 0x54, 0x43, 0x65,
                                   // TL
                                   40, 42, 41, 43,
                                   // KS << 6 | AR
                                   0x40 | 31, 0xC0 | 29, 0x80 | 30, 28,
                                   // AMS-EN << 7 | D1R
                                   0x80 | 10, 0x80 | 12, 11, 13,
                                   // DT2 << 6 | D2R
                                   0x40 | 3, 0xC0 | 5, 0x80 | 4, 6,
                                   // D1L << 4 | RR
                                   0x27, 0x49, 0x38, 0x5A};
  EXPECT_EQ(compile_mdx(source).voices, expected);
}

// Neither the order of definition (9, 3, 5) nor that of use (9, 3, 9) may show: the table holds 3,
// then 9 once, and leaves out 5.
TEST(Layout, OnlyTheVoicesUsedAreWrittenInNumberOrder) {
  std::string plain = " 31 0 0 15 0 0 0 1 0 0 0";
  std::string voices;
  for (int n : {9, 3, 5}) {
    voices += '@';
    voices += std::to_string(n) + "={" + plain + plain + plain + plain + " 7 0 15}\n";
  }
  std::vector<uint8_t> table = compile_mdx(voices + "A @9 @3 @9\n").voices;
  ASSERT_EQ(table.size(), 2 * 27u);
  EXPECT_EQ(table[0], 3);
  EXPECT_EQ(table[27], 9);
}

// The inner include says just "more.mml", a name the map does not hold. It is found only if the
// compiler puts the folder of the including file in front.
TEST(Layout, IncludedSourcesAddVoicesAndTracksRelativeToTheirFile) {
  std::map<std::string, std::string> files = {
      {"lib/voices.mml", VOICES + "#include \"more.mml\"\n"},
      {"lib/more.mml", "B e\n"},
  };
  CompiledSong song = compile("#include \"lib/voices.mml\"\nA @1 c\n", "song.mml", [&](const std::string& path) {
    return files.contains(path) ? std::optional(files.at(path)) : std::nullopt;
  });
  test_support::MdxFile mdx = *test_support::read_mdx(song.mdx);
  EXPECT_EQ(mdx.tracks[0], (std::vector<uint8_t>{0xFD, 1, 0xAD, 47, 0xF1, 0, 0}));
  EXPECT_EQ(mdx.tracks[1], (std::vector<uint8_t>{0xB1, 47, 0xF1, 0, 0}));
}

}  // namespace
}  // namespace mml
