// The KDD and device-table files written from their text sources.
#include <gtest/gtest.h>

#include "demo/texts.h"
#include "mml/error.h"

namespace demo {
namespace {

// The #song line stays out of the text, and its name comes back twice: through `song`, and after
// the 1Ah with a closing zero. The kanji becomes the two bytes 96h E9h.
TEST(Kdd, IsTheShiftJisTextWithCrLfThenTheMarkAndTheSongsName) {
  std::string song;
  std::vector<uint8_t> kdd = kdd_bytes("#song YOZAKURA\n夜\nab\n", "x.kdd", song);
  EXPECT_EQ(song, "YOZAKURA");
  std::vector<uint8_t> expected = {0x96, 0xE9, '\r', '\n', 'a', 'b', '\r', '\n', 0x1A, 'Y', 'O', 'Z', 'A', 'K',
                                   'U',  'R',  'A',  0};
  EXPECT_EQ(kdd, expected);
}

// Comments are dropped, both on a line of their own and after a record. Names are padded to eight
// bytes, and only real song names reach `songs`, not the star.
TEST(Mdv, GivesSixteenBytesARecordWithTheDefaultAsStarSpace) {
  std::vector<std::string> songs;
  std::vector<uint8_t> mdv = mdv_bytes("; parts\n*  1 2 3 4 5 6 7 8\nSONG 8 7 6 5 4 3 2 0 ; named\n", "m", songs);
  std::vector<uint8_t> expected = {'*', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 1, 2, 3, 4, 5, 6, 7, 8,
                                   'S', 'O', 'N', 'G', ' ', ' ', ' ', ' ', 8, 7, 6, 5, 4, 3, 2, 0};
  EXPECT_EQ(mdv, expected);
  EXPECT_EQ(songs, std::vector<std::string>{"SONG"});
}

TEST(Texts, FaultsAreReportedWhereTheyAre) {
  struct Case {
    bool kdd;
    const char* text;
    int line, column;
    const char* message;
  };
  // Lines and columns count from 1: "#song " takes six columns, so a bad name is reported at 7. A
  // missing device is reported just past the text, at column 8 of "* 1 2 3", and a ninth one where
  // it stands, at 19.
  for (const Case& c : {Case{true, "song X\n", 1, 1, "starts with #song"},
                        Case{true, "#song lower\n", 1, 7, "a song name is 1-8"},
                        Case{true, "#song NINECHARS\n", 1, 7, "a song name is 1-8"},
                        Case{true, "#song A B\n", 1, 9, "unexpected text"},
                        Case{true, "#song A\n\xF0\x9F\x98\x80\n", 2, 1, "no Shift-JIS form"},
                        Case{false, "* 1 2 3\n", 1, 8, "a device for each of the parts"},
                        Case{false, "* 1 2 3 4 5 6 7 32\n", 1, 17, "0 to 31"},
                        Case{false, "* 1 2 3 4 5 6 7 8 9\n", 1, 19, "eight devices"},
                        Case{false, "song 1 2 3 4 5 6 7 8\n", 1, 1, "a song name is 1-8"}}) {
    std::string song;
    std::vector<std::string> songs;
    try {
      if (c.kdd) {
        kdd_bytes(c.text, "t", song);
      } else {
        mdv_bytes(c.text, "t", songs);
      }
      // Reached only if the faulty text was accepted without an error.
      ADD_FAILURE() << c.text;
    } catch (const mml::MmlError& error) {
      EXPECT_EQ(error.at().line, c.line) << error.what();
      EXPECT_EQ(error.at().column, c.column) << error.what();
      EXPECT_NE(error.message().find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace demo
