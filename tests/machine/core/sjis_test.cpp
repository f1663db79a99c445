// Shift-JIS decoding and the JIS <-> Shift-JIS code mapping.
#include <gtest/gtest.h>

#include "machine/core/sjis.h"

namespace machine {
namespace {

TEST(SjisToUtf8, DecodesAsciiKanaAndKanji) {
  EXPECT_EQ(sjis_to_utf8("A:\\MDX"), "A:\\MDX");
  // Half-width kana are single bytes, with no trail byte to follow.
  EXPECT_EQ(sjis_to_utf8("\xB1\xDD"), "ｱﾝ");
  EXPECT_EQ(sjis_to_utf8("\x8A\xBF\x8E\x9A"), "漢字");
  EXPECT_EQ(sjis_to_utf8(""), "");
}

TEST(SjisToUtf8, ABrokenSequenceBecomesOneReplacementAndDecodingGoesOn) {
  EXPECT_EQ(sjis_to_utf8("a\x8A"), "a\xEF\xBF\xBD");
  // A space cannot be a trail byte, so only the lead is replaced and the space is kept.
  EXPECT_EQ(sjis_to_utf8("\x8A" " a"), "\xEF\xBF\xBD" " a");
  // The literal is split because b is a hex digit and would be read as part of the escape.
  EXPECT_EQ(sjis_to_utf8("\xFF" "b"), "\xEF\xBF\xBD" "b");
}

TEST(SjisToUtf8, LongTextIsDecodedWhole) {
  std::string sjis;
  for (int i = 0; i < 500; ++i) sjis += "\x8A\xBF";
  std::string utf8;
  for (int i = 0; i < 500; ++i) utf8 += "漢";
  EXPECT_EQ(sjis_to_utf8(sjis), utf8);
}

TEST(JisMapping, RoundTripsEveryCodeOfTheJisTable) {
  for (int first = 0x21; first <= 0x7E; ++first) {
    for (int second = 0x21; second <= 0x7E; ++second) {
      uint16_t jis = uint16_t(first << 8 | second);
      uint16_t sjis = jis_to_sjis(jis);
      ASSERT_TRUE(is_sjis_lead(uint8_t(sjis >> 8))) << std::hex << jis;
      ASSERT_TRUE(is_sjis_trail(uint8_t(sjis))) << std::hex << jis;
      ASSERT_EQ(sjis_to_jis(uint8_t(sjis >> 8), uint8_t(sjis)), jis) << std::hex << jis;
    }
  }
  EXPECT_EQ(jis_to_sjis(0x3441), 0x8ABF);  // 漢
  EXPECT_EQ(jis_to_sjis(0x2121), 0x8140);  // ideographic space
  // Trail bytes skip 7Fh: second byte 21h gives 40h (21h + 1Fh), but 60h would give 7Fh and so
  // moves on to 80h.
  EXPECT_EQ(jis_to_sjis(0x2160), 0x8180);
}

}  // namespace
}  // namespace machine
