// Faults in a source: one MmlError with the line and column of the fault, never a
// crash, whatever the text holds.
#include <gtest/gtest.h>

#include <random>

#include "compile_test_util.h"

namespace mml {
namespace {

// One faulty source with the place and wording its error must have. Line and column count from 1
// within the source alone, without the voice lines the test puts in front.
struct BadSource {
  std::string source;
  int line, column;
  const char* message;  // a part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadSource; a failing case then shows its source text instead of raw bytes.
void PrintTo(const BadSource& c, std::ostream* out) { *out << '"' << c.source << '"'; }

class Fault : public testing::TestWithParam<BadSource> {};

// FAIL covers a source that compiles by mistake. An exception of another type is not caught here,
// so GoogleTest reports it as a failure too.
TEST_P(Fault, IsReportedWhereItIs) {
  const BadSource& c = GetParam();
  try {
    compile_text(VOICES + c.source);
    FAIL() << "compiled";
  } catch (const MmlError& error) {
    EXPECT_EQ(error.at().file, "song.mml");
    EXPECT_EQ(error.at().line, c.line + 2) << error.what();  // behind the two voice lines
    EXPECT_EQ(error.at().column, c.column) << error.what();
    EXPECT_NE(error.message().find(c.message), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("song.mml:" + std::to_string(c.line + 2) + ":"), std::string::npos);
  }
}

// A bad value is reported at its number, not at its command: in "A c%0" the 0 stands in column 5.
// A missing part is reported where it should begin, so "A y1" points at column 5, just past the
// text. In "A o8 e" and "A o0 c" the octave is allowed and only the note is out of range, hence
// column 6. The blank line in the second case still counts.
INSTANTIATE_TEST_SUITE_P(
    Commands, Fault,
    testing::Values(BadSource{"A c4 x", 1, 6, "unknown command 'x'"},
                    BadSource{"A c4\n\nB \xFF", 3, 3, "unknown command byte FFh"},
                    BadSource{"A o9", 1, 4, "octave must be 0 to 8"},
                    BadSource{"A o8 > c", 1, 6, "above octave 8"},
                    BadSource{"A o0 <", 1, 6, "below octave 0"},
                    BadSource{"A c5", 1, 4, "must divide a whole note"},
                    BadSource{"A c%0", 1, 5, "1 to 65535"},
                    BadSource{"A c%3.", 1, 6, "fraction of a tick"},
                    BadSource{"A c1234567890", 1, 4, "too large"},
                    BadSource{"A o8 e", 1, 6, "out of range"},
                    BadSource{"A o0 c", 1, 6, "out of range"},
                    BadSource{"A l c", 1, 4, "expected a length"},
                    BadSource{"A t10", 1, 4, "the tempo t must be 20 to 4882"},
                    BadSource{"A v16", 1, 4, "the volume v must be 0 to 15"},
                    BadSource{"A q0", 1, 4, "q must be 1 to 8"},
                    BadSource{"A p4", 1, 4, "the pan p must be 0 to 3"},
                    BadSource{"A y1", 1, 5, "expected ,"},
                    BadSource{"A MX", 1, 4, "expected MP, MA, MH or MD"},
                    BadSource{"A MP4,1,1", 1, 5, "the LFO wave must be 0 to 3"},
                    BadSource{"A @x", 1, 4, "expected a voice number"},
                    BadSource{"A & c", 1, 3, "& must follow a note"},
                    BadSource{"A c v1 &d", 1, 8, "& must follow a note"}));

// An unclosed repeat points back at its bracket even when the track goes on in a later line. A
// second / or L is the one at fault, not the first. The last case has a note behind L that never
// sounds: a repeat played once leaves at the / on its only pass, so the loop takes no time, and
// looking for just any note after L would miss it.
INSTANTIATE_TEST_SUITE_P(
    RepeatsAndLoops, Fault,
    testing::Values(BadSource{"A c [d\nA e", 1, 5, "never closed"},
                    BadSource{"A c]", 1, 4, "] has no ["},
                    BadSource{"A / c", 1, 3, "outside a repeat"},
                    BadSource{"A [c/d/e]", 1, 7, "one escape"},
                    BadSource{"A [c]257", 1, 6, "the repeat count must be 1 to 256"},
                    BadSource{"A [L c]", 1, 4, "inside a repeat"},
                    BadSource{"A L c L d", 1, 7, "one loop point"},
                    BadSource{"A c L", 1, 5, "would never advance"},
                    BadSource{"A c L v2 [/c]1", 1, 5, "would never advance"}));

// The emoji literal is split because "\x80b" would read the b as another hex digit. The = after a
// voice number is optional. Columns in the long voices can be worked out: "@7 { " is 5 characters
// and each of the four rows takes 25 with its two blanks, so the 8 stands at 5 + 100 + 1 = 106.
// The last case repeats the @1 of VOICES and is reported at the second definition.
INSTANTIATE_TEST_SUITE_P(
    SongAndVoices, Fault,
    testing::Values(BadSource{"A @5 c", 1, 3, "voice @5 is not defined"},
                    BadSource{"P @0", 1, 3, "a PCM track has no FM voice"},
                    BadSource{"A F2", 1, 3, "for PCM tracks"},
                    BadSource{"X c", 1, 1, "expected a track line"},
                    BadSource{"Ac", 1, 2, "followed by a space"},
                    BadSource{"#title \"a\xF0\x9F\x98\x80" "b\"", 1, 10, "no Shift-JIS form"},  // an emoji
                    BadSource{"#title \"a\xC3\"", 1, 10, "no Shift-JIS form"},  // UTF-8 cut short
                    BadSource{"#title \"a\x1A\"", 1, 10, "control characters"},
                    BadSource{"#title \"abc", 1, 12, "no closing \""},
                    BadSource{"#title \"a\"\n#title \"b\"", 2, 8, "given twice"},
                    BadSource{"#title \"a\" b", 1, 12, "unexpected text"},
                    BadSource{"#tracks 12", 1, 9, "9 or 16"},
                    BadSource{"#tracks 9\nA c\nQ c", 3, 1, "need #tracks 16"},
                    BadSource{"#pcmfile \"MY DRUMS.PDX\"", 1, 10, "DOS file name"},
                    BadSource{"#pcmfile \"\"", 1, 10, "DOS file name"},
                    BadSource{"#foo", 1, 1, "unknown directive"},
                    BadSource{"#include \"missing.mml\"", 1, 1, "cannot read the included file missing.mml"},
                    BadSource{"@7 = { 31 0 }", 1, 13, "before its M1 D2R value"},
                    BadSource{"@7 = { 32", 1, 8, "M1 AR must be 0 to 31, not 32"},
                    BadSource{"@7 { 31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0 "
                              " 31 0 0 15 0 0 0 1 0 0 0  8",
                              1, 106, "CON must be 0 to 7"},
                    BadSource{"@7 { 31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0 "
                              " 31 0 0 15 0 0 0 1 0 0 0  7 0 15 1 }",
                              1, 113, "expected }"},
                    BadSource{"@7 = 31", 1, 6, "expected {"},
                    BadSource{"@1 = { 31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0 "
                              " 31 0 0 15 0 0 0 1 0 0 0  7 0 15 }",
                              1, 1, "defined twice"}));

// The map hands out the same text each time it is asked, so only a limit on depth ends the
// nesting. The fault lies in the included file, not in song.mml.
TEST(Faults, AnIncludeOfItselfStopsAtItsDepth) {
  std::map<std::string, std::string> files = {{"loop.mml", "#include \"loop.mml\"\n"}};
  try {
    compile_text("#include \"loop.mml\"\n", files);
    FAIL() << "compiled";
  } catch (const MmlError& error) {
    EXPECT_EQ(error.at().file, "loop.mml");
    EXPECT_NE(error.message().find("nests too deep"), std::string::npos);
  }
}

// Each note takes two bytes, so 17,000 notes are 34,000, more than the 32,768 a signed 16-bit
// offset can reach back. Two such tracks with their end marks and the offsets put the voice table
// at 68,047, above the 65,535 of its two-byte field.
TEST(Faults, SongsAndRepeatsBeyondTheirOffsetsAreRefused) {
  std::string notes;
  for (int i = 0; i < 17000; ++i) notes += "c";
  EXPECT_THROW(compile_text("A [" + notes + "]\n"), MmlError);  // F5 reaches back 34,000 bytes
  EXPECT_THROW(compile_text("A " + notes + "\nB " + notes + "\n"), MmlError);
  // EXPECT_THROW checks only the type, so the source is compiled once more to look at the message.
  try {
    compile_text("A " + notes + "\nB " + notes + "\n");
  } catch (const MmlError& error) {
    EXPECT_NE(error.message().find("larger than an MDX can address"), std::string::npos);
  }
  // The same notes in one track without a repeat fit, which shows that the offsets set the limit
  // and not the number of notes.
  EXPECT_NO_THROW(compile_text("A " + notes + "\n"));
}

// Random text, and a real song with random damage: each either compiles or gives an
// MmlError.
TEST(Faults, NoTextCrashesTheCompiler) {
  const std::string song = VOICES +
                           "#title \"曲\"\n#pcmfile \"D.PDX\"\nA t120 @1 v12 o4 l8 L [c d e & f / g]3 > c2.&c1\n"
                           "P [c r d r]4 MP1,10,-3 MHON\n";
  // Bytes are drawn from here one at a time, so the bytes of the multi-byte character at the end
  // mostly come out as broken UTF-8.
  const std::string alphabet = "abcdefgrlo<>&qv()@ptL[]/DkyFMPAHOND0123456789%.,+-#\n {};\"=\xE3\x81\x82\xFF";
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      text = song;
      // The limit is drawn anew before each pass. The first pass always runs, since 0 is below 1
      // to 4, and a fifth never does, so a song takes one to four damages.
      for (int damage = 0; damage < 1 + int(random() % 4); ++damage) {
        size_t at = random() % text.size();
        switch (random() % 3) {
          case 0: text.erase(at, 1 + random() % 4); break;
          case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
          default: text[at] = char(random() % 256); break;
        }
      }
    } else {
      // A valid first character and a space let many of these texts get past the start of the line
      // and into the commands.
      text.assign(1, "ABPQ#@"[random() % 6]);
      text += ' ';
      for (int i = 0; i < 60; ++i) text += alphabet[random() % alphabet.size()];
    }
    try {
      compile_text(text);
    } catch (const MmlError&) {
    }
  }
}

}  // namespace
}  // namespace mml
