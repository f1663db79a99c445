// Reading a KDD file: the text up to the first 1Ah, then the song's base name.
#include <gtest/gtest.h>

#include <string>

#include "machine/kmxp/kdd_file.h"

namespace machine::kmxp {
namespace {

// The file is a std::string because some cases contain NUL bytes, which a plain C string would cut
// off.
struct KddCase {
  const char* name;
  std::string file;
  KddResult result;
  std::string text;
  std::string song;
};

class ParseKdd : public testing::TestWithParam<KddCase> {};

TEST_P(ParseKdd, FindsTheTextAndTheSongName) {
  const KddCase& c = GetParam();
  // The size is passed along with the pointer, so the parser sees bytes after a NUL as well.
  KddFile kdd = parse_kdd({reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()});
  EXPECT_EQ(kdd.result, c.result);
  // The text is checked for failures too: a file with a mark but no song name still yields its
  // text.
  EXPECT_EQ(std::string(kdd.text.begin(), kdd.text.end()), c.text);
  EXPECT_EQ(kdd.song, c.song);
}

using namespace std::string_literals;

// Names stop at eight characters, so LONGNAME9 gives LONGNAME. Literals are split after \x1A where
// a hex digit follows, since "\x1AAB" would be read as one escape, and the s suffix keeps the
// characters after \0. A dot, NUL or space right after the mark leaves no name at all.
INSTANTIATE_TEST_SUITE_P(
    Files, ParseKdd,
    testing::Values(KddCase{"plain", "Lyrics\r\nline 2\r\n\x1ASONG", KddResult::OK, "Lyrics\r\nline 2\r\n", "SONG"},
                    KddCase{"with_extension", "T\x1ASONG.MDX", KddResult::OK, "T", "SONG"},
                    KddCase{"eight_bytes_at_most", "\x1ALONGNAME9", KddResult::OK, "", "LONGNAME"},
                    KddCase{"line_end_ends_the_name", "T\x1A" "AB\r\nmore for the player", KddResult::OK, "T", "AB"},
                    KddCase{"nul_ends_the_name", "T\x1A" "AB\0CD"s, KddResult::OK, "T", "AB"},
                    KddCase{"first_mark_counts", "a\x1A" "b\x1A" "c", KddResult::OK, "a", "b"},
                    KddCase{"shift_jis_text", "\x89\xCC\x8E\x8C\x1ASONG", KddResult::OK, "\x89\xCC\x8E\x8C", "SONG"},
                    KddCase{"no_mark", "just text\r\n", KddResult::NO_END_OF_TEXT, "", ""},
                    KddCase{"empty_file", "", KddResult::NO_END_OF_TEXT, "", ""},
                    KddCase{"mark_last", "text\x1A", KddResult::NO_SONG_NAME, "text", ""},
                    KddCase{"only_an_extension", "text\x1A.MDX", KddResult::NO_SONG_NAME, "text", ""},
                    KddCase{"nul_first", "text\x1A\0SONG"s, KddResult::NO_SONG_NAME, "text", ""},
                    KddCase{"space_first", "text\x1A SONG", KddResult::NO_SONG_NAME, "text", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace machine::kmxp
