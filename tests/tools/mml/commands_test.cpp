// Each MML command against the track bytes it must give, assembled by hand.
#include <gtest/gtest.h>

#include "compile_test_util.h"

namespace mml {
namespace {

// One row of the tables below. A row can be worked out by hand: c+8 is one step above ADh and
// lasts 24 ticks, so it gives AEh 23; c%600 splits into 256 + 256 + 88 ticks, so its last duration
// byte is 87.
struct Case {
  const char* mml;
  std::vector<uint8_t> bytes;  // track A, with its end
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside Case. A failing row
// then shows its MML instead of a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.mml << '"'; }

class Command : public testing::TestWithParam<Case> {};

// Compares the whole track, so a stray or missing byte anywhere fails. A track without a loop
// closes with F1 0 0; with a loop, the word after F1 is the negative distance back to the loop
// point.
TEST_P(Command, GivesItsBytes) { EXPECT_EQ(track_a(GetParam().mml), GetParam().bytes); }

// Notes: o4 c is note ADh; durations in ticks - 1; 48 ticks to a quarter note.
INSTANTIATE_TEST_SUITE_P(Notes, Command,
                         testing::Values(Case{"c", {0xAD, 47, 0xF1, 0, 0}},  // o4, l4 by default
                                         Case{"a4", {0xB6, 47, 0xF1, 0, 0}},
                                         Case{"c+8 d-8 e#8 f16", {0xAE, 23, 0xAE, 23, 0xB2, 23, 0xB2, 11, 0xF1, 0, 0}},
                                         Case{"c++", {0xAF, 47, 0xF1, 0, 0}},
                                         Case{"c1 c2 c32 c64 c192 c3 c12", {0xAD, 191, 0xAD, 95, 0xAD, 5, 0xAD, 2,
                                                                           0xAD, 0, 0xAD, 63, 0xAD, 15, 0xF1, 0, 0}},
                                         Case{"c4. c8.. c%7", {0xAD, 71, 0xAD, 41, 0xAD, 6, 0xF1, 0, 0}},
                                         Case{"l8 c l%30 d l4. e.", {0xAD, 23, 0xAF, 29, 0xB1, 107, 0xF1, 0, 0}},
                                         Case{"o0 d+ o8 d", {0x80, 47, 0xDF, 47, 0xF1, 0, 0}},
                                         Case{"o4 b > c < < c", {0xB8, 47, 0xB9, 47, 0xA1, 47, 0xF1, 0, 0}},
                                         // Longer than one event: tied events of 256 ticks.
                                         Case{"c%300", {0xF7, 0xAD, 255, 0xAD, 43, 0xF1, 0, 0}},
                                         Case{"c%600", {0xF7, 0xAD, 255, 0xF7, 0xAD, 255, 0xAD, 87, 0xF1, 0, 0}}));

// A rest is a single byte, its ticks - 1, so r1 splits into 128 + 64 and gives 127, 63. F7 stands
// before each note event that is tied to the one after it, whether the tie comes from & or from
// splitting a long note: c%300&c is 256, 44 and 48 ticks, with F7 before the first two. A bare
// length after & repeats the same note.
INSTANTIATE_TEST_SUITE_P(RestsAndTies, Command,
                         testing::Values(Case{"r r8 r1", {47, 23, 127, 63, 0xF1, 0, 0}},  // at most 128 ticks a rest
                                         Case{"r%300", {127, 127, 43, 0xF1, 0, 0}},
                                         Case{"c4&c8", {0xF7, 0xAD, 47, 0xAD, 23, 0xF1, 0, 0}},
                                         Case{"c4 & d4", {0xF7, 0xAD, 47, 0xAF, 47, 0xF1, 0, 0}},
                                         Case{"c4&8&16", {0xF7, 0xAD, 47, 0xF7, 0xAD, 23, 0xAD, 11, 0xF1, 0, 0}},
                                         Case{"c%300&c", {0xF7, 0xAD, 255, 0xF7, 0xAD, 43, 0xAD, 47, 0xF1, 0, 0}}));

// A tempo t asks for 256 - B = 78,125 / (16 t) ticks of 256 us; the Timer-B value is
// the nearest whole one, and the song plays at 4,882.8125 / (256 - B) quarter notes.
INSTANTIATE_TEST_SUITE_P(Tempos, Command,
                         testing::Values(Case{"t20", {0xFF, 12, 0xF1, 0, 0}},     // 244.14: 20.01
                                         Case{"t75", {0xFF, 191, 0xF1, 0, 0}},    // 65.10: 75.12
                                         Case{"t120", {0xFF, 215, 0xF1, 0, 0}},   // 40.69: 119.09
                                         Case{"t132", {0xFF, 219, 0xF1, 0, 0}},   // 36.99: 131.97
                                         Case{"t150", {0xFF, 223, 0xF1, 0, 0}},   // 32.55: 147.96
                                         Case{"t3000", {0xFF, 254, 0xF1, 0, 0}},  // 1.63: 2441.41
                                         Case{"t4882", {0xFF, 255, 0xF1, 0, 0}}));  // 1.0002: 4882.81

// @t gives the Timer-B value as written, unlike t. @v sets the top bit, so 127 becomes FFh, while
// v goes out unchanged. @q gives 256 - n, so 3 becomes 253, but @q0 comes out the same as q8. D
// takes a signed word, high byte first, so -1 is FFh FFh.
INSTANTIATE_TEST_SUITE_P(Settings, Command,
                         testing::Values(Case{"@t200", {0xFF, 200, 0xF1, 0, 0}},
                                         Case{"v0 v15 @v0 @v127", {0xFB, 0, 0xFB, 15, 0xFB, 0x80, 0xFB, 0xFF, 0xF1, 0, 0}},
                                         Case{"( )", {0xFA, 0xF9, 0xF1, 0, 0}},
                                         Case{"q1 q8 @q3 @q128 @q0",
                                              {0xF8, 1, 0xF8, 8, 0xF8, 253, 0xF8, 128, 0xF8, 8, 0xF1, 0, 0}},
                                         Case{"p0 p1 p2 p3", {0xFC, 0, 0xFC, 1, 0xFC, 2, 0xFC, 3, 0xF1, 0, 0}},
                                         Case{"D10 D-1 D+64", {0xF3, 0, 10, 0xF3, 0xFF, 0xFF, 0xF3, 0, 64, 0xF1, 0, 0}},
                                         Case{"k3 y18,200", {0xF0, 3, 0xFE, 18, 200, 0xF1, 0, 0}}));

// MP and MA give their last two arguments as words, high byte first: -40 is FFD8h and 300 is
// 012Ch. MH packs its arguments: a seventh argument of 1 adds 40h to the first (1 gives 41h), the
// third carries 80h (10 gives 8Ah), and the fifth and sixth share one byte, so 3 and 0 give 30h
// while 0 and 2 give 02h. For all three, OF is 80h and ON is 81h.
INSTANTIATE_TEST_SUITE_P(
    Lfo, Command,
    testing::Values(Case{"MP2,24,-40", {0xEC, 2, 0, 24, 0xFF, 0xD8, 0xF1, 0, 0}},
                    Case{"MA0, 300 ,5", {0xEB, 0, 0x01, 0x2C, 0, 5, 0xF1, 0, 0}},
                    Case{"MPOF MPON MAOF MAON MHOF MHON",
                         {0xEC, 0x80, 0xEC, 0x81, 0xEB, 0x80, 0xEB, 0x81, 0xEA, 0x80, 0xEA, 0x81, 0xF1, 0, 0}},
                    Case{"MH2,200,10,0,3,0", {0xEA, 0x02, 200, 0x8A, 0, 0x30, 0xF1, 0, 0}},
                    Case{"MH1,150,0,40,0,2,1", {0xEA, 0x41, 150, 0x80, 40, 0x02, 0xF1, 0, 0}},
                    Case{"MD12", {0xE9, 12, 0xF1, 0, 0}}));

// Repeats: F6 passes counter; F5 back to the body's first byte; F4 on to F5's word.
INSTANTIATE_TEST_SUITE_P(
    RepeatsAndLoop, Command,
    testing::Values(Case{"[c]", {0xF6, 2, 0, 0xAD, 47, 0xF5, 0xFF, 0xFB, 0xF1, 0, 0}},
                    Case{"[c d]4", {0xF6, 4, 0, 0xAD, 47, 0xAF, 47, 0xF5, 0xFF, 0xF9, 0xF1, 0, 0}},
                    Case{"[c/d]3",
                         {0xF6, 3, 0, 0xAD, 47, 0xF4, 0, 3, 0xAF, 47, 0xF5, 0xFF, 0xF6, 0xF1, 0, 0}},
                    Case{"[]256", {0xF6, 0, 0, 0xF5, 0xFF, 0xFD, 0xF1, 0, 0}},
                    Case{"[[c]3 d]",
                         {0xF6, 2, 0, 0xF6, 3, 0, 0xAD, 47, 0xF5, 0xFF, 0xFB, 0xAF, 47, 0xF5, 0xFF, 0xF3, 0xF1, 0, 0}},
                    Case{"L c", {0xAD, 47, 0xF1, 0xFF, 0xFB}},  // back to the note: 2 + 3 bytes before the end
                    Case{"c L d e", {0xAD, 47, 0xAF, 47, 0xB1, 47, 0xF1, 0xFF, 0xF9}}));

// Settings come out in the order written. o3 and l16 give no bytes themselves but shape the note:
// ADh less 12 is A1h, and a sixteenth of 12 ticks gives 11.
INSTANTIATE_TEST_SUITE_P(VoicesAndPan, Command,
                         testing::Values(Case{"@0 @1", {0xFD, 0, 0xFD, 1, 0xF1, 0, 0}},
                                         Case{"o3 @1 v12 p2 l16 c", {0xFD, 1, 0xFB, 12, 0xFC, 2, 0xA1, 11, 0xF1, 0, 0}}));

// The letters A, C and P are tracks 0, 2 and 8. B has its own line and keeps the default quarter
// note, untouched by the l8 of the others, and the unused D still gets its end mark.
TEST(Commands, EveryTrackOfALineReadsTheSameCommands) {
  test_support::MdxFile mdx = compile_mdx("ACP l8 c d\nB e\n");
  std::vector<uint8_t> cd = {0xAD, 23, 0xAF, 23, 0xF1, 0, 0};
  EXPECT_EQ(mdx.tracks[0], cd);
  EXPECT_EQ(mdx.tracks[2], cd);
  EXPECT_EQ(mdx.tracks[8], cd);
  EXPECT_EQ(mdx.tracks[1], (std::vector<uint8_t>{0xB1, 47, 0xF1, 0, 0}));
  EXPECT_EQ(mdx.tracks[3], (std::vector<uint8_t>{0xF1, 0, 0}));
}

// The repeat opens on one line of A and closes on a later one, with a line of B between, so the
// state must be kept for each track. o5 raises c by 12 to B9h. The word after F5 is -7: four bytes
// of body plus the three of F5 itself.
TEST(Commands, ATrackKeepsOctaveLengthAndRepeatsFromLineToLine) {
  std::vector<uint8_t> expected = {0xF6, 2, 0, 0xB9, 23, 0xB9, 23, 0xF5, 0xFF, 0xF9, 0xF1, 0, 0};
  EXPECT_EQ(compile_mdx("A o5 l8 [c\nB r\nA c]\n").tracks[0], expected);
}

// F3 becomes ED 3 ahead of the note, on track P.
TEST(Commands, ThePcmRateIsForPcmTracks) {
  EXPECT_EQ(compile_mdx("P F3 c\n").tracks[8], (std::vector<uint8_t>{0xED, 3, 0xAD, 47, 0xF1, 0, 0}));
}

// The last pass of a repeat leaves at the slash, so [c8 / d4]3 counts two passes of 72 ticks and
// one of 24; with the final e the loop is 216 ticks. The 72 ticks before L are the intro. A track
// without a loop has its whole length in `intro_ticks`, as B shows with 48.
TEST(Commands, TrackLengthsCountRepeatsEscapesAndTheLoop) {
  CompiledSong song = compile_text(std::string(VOICES) + "A @1 c r8 L [c8 / d4]3 e\nB c\n");
  TrackLength a = song.tracks[0].length;
  EXPECT_TRUE(a.used);
  EXPECT_TRUE(a.loops);
  EXPECT_EQ(a.intro_ticks, 48 + 24);
  EXPECT_EQ(a.loop_ticks, 2 * (24 + 48) + 24 + 48);
  EXPECT_FALSE(song.tracks[1].length.loops);
  EXPECT_EQ(song.tracks[1].length.intro_ticks, 48);
  EXPECT_FALSE(song.tracks[2].length.used);
}

}  // namespace
}  // namespace mml
