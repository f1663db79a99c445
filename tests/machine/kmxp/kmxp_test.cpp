// KMXP run by the command interpreter as a caller runs it: "COMMAND.COM /C KMXP -N
// NAME.KDD" in a folder with the KDD file and its song. It shows the text while the
// song plays, returns on ESC or at the song's end, and leaves the text screen as the
// caller had it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "machine/core/bios_area.h"
#include "machine/core/sha1.h"
#include "machine/kmxp/kmxp_program.h"
#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/text_screen.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"
#include "support/mdx_builder.h"
#include "support/run_on.h"
#include "support/temp_folder.h"

namespace machine::kmxp {
namespace {

constexpr uint8_t SCAN_ESC = 0x00;
constexpr uint8_t SCAN_RETURN = 0x1C;
constexpr Nanoseconds ESC_AT_NS = 2 * NS_PER_S;
// A run that has not ended by then is stopped.
constexpr Nanoseconds GIVE_UP_AT_NS = 10 * NS_PER_S;
// Timer B 200: a tick lasts 256 us x 56 = 14.336 ms.
constexpr uint8_t TIMER_B = 200;
constexpr Nanoseconds TICK_NS = 14'336'000;

std::string as_string(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Plays for ever: a note and a rest, looped.
std::string song_bytes() {
  test_support::MdxBuilder song;
  song.title("KDD song").voice(1);
  song.track(0).tempo(TIMER_B).voice(1).loop_point().note(test_support::NOTE_O4_A, 48).rest(48).loop();
  return as_string(song.build());
}

struct Outcome {
  uint16_t exec_error = 0xFFFF;
  uint8_t exit_code = 0xFF;
  std::optional<Nanoseconds> returned_ns;  // none: still running when the run was stopped
};

// Everything a program sees of the text screen: the cells, the console's cursor and
// attribute, the displayed cursor and the function-key line.
struct TextScreenLook {
  std::vector<uint16_t> codes;
  std::vector<uint8_t> attributes;
  uint8_t text_attribute = 0;
  nlohmann::json state;
  bool operator==(const TextScreenLook&) const = default;
};

TextScreenLook look_at_text(Machine& m) {
  TextScreenLook look;
  for (int row = 0; row < pc98::TEXT_ROWS; ++row) {
    for (int column = 0; column < pc98::TEXT_COLUMNS; ++column) {
      look.codes.push_back(m.text().code(row, column));
      look.attributes.push_back(m.text().attribute(row, column));
    }
  }
  look.text_attribute = *m.memory().ram(DOS_TEXT_ATTRIBUTE);
  look.state = m.text().state_json();
  return look;
}

class KmxpTest : public testing::Test {
 protected:
  MachineConfig config() const {
    MachineConfig c;
    c.drives['A'] = folder_.str();
    return c;
  }

  // Runs the command line from a program that has written a line of its own first,
  // with RETURN and then (unless none) ESC pressed on the virtual clock; the machine
  // stays for the checks.
  Outcome run(Machine& m, const std::string& command, std::optional<Nanoseconds> esc_at_ns = ESC_AT_NS) {
    press(m, SCAN_RETURN, NS_PER_S);
    if (esc_at_ns) press(m, SCAN_ESC, *esc_at_ns);
    m.clock().schedule_at(GIVE_UP_AT_NS, [&m] { m.request_stop(); });
    Outcome outcome;
    test_support::run_on(m, [&] {
      for (char c : std::string("A>the caller's own line\r\n")) {
        Regs console;
        console.cx = 0x0010;
        console.set_dl(uint8_t(c));
        runtime::int86(0xDC, console);
      }
      before_ = look_at_text(m);
      char comspec[80];
      ASSERT_TRUE(runtime::dos::get_env("COMSPEC", comspec, sizeof comspec));
      outcome.exec_error = runtime::dos::exec(comspec, command.c_str());
      Regs r;
      r.ax = 0x4D00;
      runtime::int86(0x21, r);
      outcome.exit_code = r.al();
      outcome.returned_ns = m.clock().now_ns();
    });
    return outcome;
  }

  static void press(Machine& m, uint8_t scan, Nanoseconds at_ns) {
    m.clock().schedule_at(at_ns, [&m, scan] { m.keyboard().key_down(scan); });
    m.clock().schedule_at(at_ns + 50 * NS_PER_MS, [&m, scan] { m.keyboard().key_up(scan); });
  }

  static std::string screen(Machine& m) {
    std::string text;
    for (int row = 0; row < pc98::TEXT_ROWS; ++row) text += m.text().row_text(row) + "\n";
    return text;
  }

  hervo::test::TempFolder folder_;
  TextScreenLook before_;  // the text screen just before the command line ran
};

TEST_F(KmxpTest, ShowsTheTextWhileTheSongPlaysAndReturnsOnEscLeavingItPlaying) {
  folder_.add_file("SONG.KDD", "First line of the words\r\nSecond line\r\n\x1ASONG\r\nrest of the file");
  folder_.add_file("SONG.MDX", song_bytes());
  Machine m(config());
  std::string shown;
  m.clock().schedule_at(ESC_AT_NS - NS_PER_MS * 100, [&] { shown = screen(m); });
  Outcome outcome = run(m, "/C KMXP -N SONG.KDD");
  EXPECT_EQ(outcome.exec_error, 0);
  EXPECT_EQ(outcome.exit_code, EXIT_PLAYED);
  ASSERT_TRUE(outcome.returned_ns);
  EXPECT_GE(*outcome.returned_ns, ESC_AT_NS) << "returned before ESC (RETURN does not end it)";
  EXPECT_LT(*outcome.returned_ns, ESC_AT_NS + NS_PER_S);

  nlohmann::json mxdrv = m.mxdrv()->state_json();
  std::string song = song_bytes();
  ASSERT_TRUE(mxdrv["loaded"].is_object());
  EXPECT_EQ(mxdrv["loaded"]["sha1"], sha1_hex({reinterpret_cast<const uint8_t*>(song.data()), song.size()}));
  EXPECT_EQ(mxdrv["playing"], true);
  EXPECT_EQ(mxdrv["title"], "KDD song");

  EXPECT_NE(shown.find("A>the caller's own line\nFirst line of the words\nSecond line\n"), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("rest of the file"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("SONG"), std::string::npos) << shown;
  EXPECT_TRUE(look_at_text(m) == before_) << "the text screen is not as the caller left it:\n" << screen(m);
}

// A text that moves, clears, scrolls, recolours and hides the function-key line.
TEST_F(KmxpTest, PutsBackTheTextScreenEvenAfterATextThatChangesItsSettings) {
  std::string text = "\x1B[>1h\x1B[33mYellow words\x1B[2J\x1B[12;30Hin the middle\r\n";
  for (int line = 0; line < 30; ++line) text += "a line that scrolls\r\n";
  folder_.add_file("SONG.KDD", text + "\x1B[7;1Hlast\x1ASONG");
  folder_.add_file("SONG.MDX", song_bytes());
  Machine m(config());
  bool hidden_while_playing = false;
  m.clock().schedule_at(ESC_AT_NS - NS_PER_MS * 100, [&] { hidden_while_playing = !m.text().function_keys_shown(); });
  Outcome outcome = run(m, "/C KMXP -N SONG.KDD");
  EXPECT_EQ(outcome.exit_code, EXIT_PLAYED);
  EXPECT_TRUE(hidden_while_playing);
  ASSERT_TRUE(before_.state["function_keys_shown"]);
  EXPECT_TRUE(look_at_text(m) == before_) << "the text screen is not as the caller left it:\n" << screen(m);
}

struct EndingCase {
  const char* name;
  std::string song;
  Nanoseconds ends_ns;  // the song's end after its start (the run's start, near enough)
  friend void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }
};

class SongThatEnds : public KmxpTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(SongThatEnds, ReturnsByItselfWithTheTextScreenPutBack) {
  folder_.add_file("SONG.KDD", "words\r\n\x1ASONG");
  folder_.add_file("SONG.MDX", GetParam().song);
  Machine m(config());
  Outcome outcome = run(m, "/C KMXP -N SONG.KDD", std::nullopt);
  EXPECT_EQ(outcome.exit_code, EXIT_PLAYED);
  ASSERT_TRUE(outcome.returned_ns) << "still waiting after the song's end";
  EXPECT_GE(*outcome.returned_ns, GetParam().ends_ns);
  EXPECT_LT(*outcome.returned_ns, GetParam().ends_ns + 10 * TICK_NS);
  EXPECT_TRUE(look_at_text(m) == before_) << screen(m);
  EXPECT_EQ(m.mxdrv()->state_json()["playing"], false);
}

// A note and a rest of 48 ticks each: the end is read in tick 97.
std::string song_that_ends() {
  test_support::MdxBuilder song;
  song.title("Ends").voice(1);
  song.track(0).tempo(TIMER_B).voice(1).note(test_support::NOTE_O4_A, 48).rest(48).end();
  return as_string(song.build());
}

// A fade at speed 0 steps a level every 2 ticks and ends the song some 125 ticks in.
std::string song_that_fades_out() {
  test_support::MdxBuilder song;
  song.title("Fades").voice(1);
  song.track(0).tempo(TIMER_B).voice(1).fade_out(0).loop_point().note(test_support::NOTE_O4_A, 48).loop();
  return as_string(song.build());
}

INSTANTIATE_TEST_SUITE_P(Cases, SongThatEnds,
                         testing::Values(EndingCase{"ends", song_that_ends(), 96 * TICK_NS},
                                         EndingCase{"fades_out", song_that_fades_out(), 120 * TICK_NS}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KmxpTest, ANameWithoutExtensionIsTheKddFile) {
  folder_.add_file("SONG.KDD", "words\x1ASONG");
  folder_.add_file("SONG.MDX", song_bytes());
  Machine m(config());
  EXPECT_EQ(run(m, "/C KMXP -N SONG").exit_code, EXIT_PLAYED);
  EXPECT_EQ(m.mxdrv()->state_json()["playing"], true);
}

struct BadCase {
  const char* name;
  const char* command;
  std::string kdd;  // empty: no KDD file
  bool with_song;
  std::string song;  // replaces the good song when not empty
  int exit_code;
  const char* message;
};

class BadInput : public KmxpTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, EndsWithAMessageAndAnExitCodeWithoutPlaying) {
  const BadCase& c = GetParam();
  if (!c.kdd.empty()) folder_.add_file("SONG.KDD", c.kdd);
  if (c.with_song) folder_.add_file("SONG.MDX", c.song.empty() ? song_bytes() : c.song);
  Machine m(config());
  Outcome outcome = run(m, c.command);
  EXPECT_EQ(outcome.exit_code, c.exit_code);
  ASSERT_TRUE(outcome.returned_ns);
  EXPECT_LT(*outcome.returned_ns, NS_PER_S) << "waited for a key";
  std::string shown = screen(m);
  EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
  EXPECT_EQ(m.mxdrv()->state_json()["playing"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    testing::Values(
        BadCase{"no_end_of_text", "/C KMXP -N SONG.KDD", "words but no mark", true, "", EXIT_KDD_INVALID,
                "no end-of-text mark"},
        BadCase{"no_song_name", "/C KMXP -N SONG.KDD", "words\x1A", true, "", EXIT_KDD_INVALID, "names no song"},
        BadCase{"missing_song", "/C KMXP -N SONG.KDD", "words\x1ASONG", false, "", EXIT_SONG_UNREADABLE,
                "SONG.MDX not found"},
        BadCase{"song_mxdrv_refuses", "/C KMXP -N SONG.KDD", "words\x1ASONG", true, "not a song at all",
                EXIT_SONG_REFUSED, "MXDRV cannot play SONG.MDX"},
        BadCase{"missing_kdd", "/C KMXP -N SONG.KDD", "", true, "", EXIT_KDD_UNREADABLE, "SONG.KDD not found"},
        BadCase{"no_file_named", "/C KMXP -N", "words\x1ASONG", true, "", EXIT_USAGE, "usage: KMXP"},
        BadCase{"unknown_switch", "/C KMXP -Q SONG.KDD", "words\x1ASONG", true, "", EXIT_USAGE, "usage: KMXP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KmxpTest, WithoutMxdrvItSaysSo) {
  folder_.add_file("SONG.KDD", "words\x1ASONG");
  folder_.add_file("SONG.MDX", song_bytes());
  MachineConfig c = config();
  c.mxdrv_version.reset();
  Machine m(c);
  Outcome outcome = run(m, "/C KMXP -N SONG.KDD");
  EXPECT_EQ(outcome.exit_code, EXIT_NO_MXDRV);
  EXPECT_NE(screen(m).find("MXDRV is not resident"), std::string::npos);
}

}  // namespace
}  // namespace machine::kmxp
