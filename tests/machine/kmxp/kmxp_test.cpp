// KMXP run by the command interpreter as a caller runs it: "COMMAND.COM /C KMXP -N
// NAME.KDD" in a folder with the KDD file and its song.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

std::string song_bytes() {
  test_support::MdxBuilder song;
  song.title("KDD song").voice(1);
  song.track(0).voice(1).loop_point().note(test_support::NOTE_O4_A, 48).rest(48).loop();
  std::vector<uint8_t> bytes = song.build();
  return std::string(bytes.begin(), bytes.end());
}

struct Outcome {
  uint16_t exec_error = 0xFFFF;
  uint8_t exit_code = 0xFF;
  Nanoseconds returned_ns = 0;
};

class KmxpTest : public testing::Test {
 protected:
  MachineConfig config() const {
    MachineConfig c;
    c.drives['A'] = folder_.str();
    return c;
  }

  // Runs the command line from a program, with RETURN and then ESC pressed on the
  // virtual clock; the machine stays for the checks.
  Outcome run(Machine& m, const std::string& command) {
    press(m, SCAN_RETURN, NS_PER_S);
    press(m, SCAN_ESC, ESC_AT_NS);
    Outcome outcome;
    test_support::run_on(m, [&] {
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
};

TEST_F(KmxpTest, ShowsTheTextPlaysTheSongAndReturnsOnEscLeavingItPlaying) {
  folder_.add_file("SONG.KDD", "First line of the words\r\nSecond line\r\n\x1ASONG\r\nrest of the file");
  folder_.add_file("SONG.MDX", song_bytes());
  Machine m(config());
  Outcome outcome = run(m, "/C KMXP -N SONG.KDD");
  EXPECT_EQ(outcome.exec_error, 0);
  EXPECT_EQ(outcome.exit_code, EXIT_PLAYED);
  EXPECT_GE(outcome.returned_ns, ESC_AT_NS) << "returned before ESC (RETURN does not end it)";
  EXPECT_LT(outcome.returned_ns, ESC_AT_NS + NS_PER_S);

  nlohmann::json mxdrv = m.mxdrv()->state_json();
  std::string song = song_bytes();
  ASSERT_TRUE(mxdrv["loaded"].is_object());
  EXPECT_EQ(mxdrv["loaded"]["sha1"], sha1_hex({reinterpret_cast<const uint8_t*>(song.data()), song.size()}));
  EXPECT_EQ(mxdrv["playing"], true);
  EXPECT_EQ(mxdrv["title"], "KDD song");

  std::string shown = screen(m);
  EXPECT_NE(shown.find("First line of the words\nSecond line\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("rest of the file"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("SONG"), std::string::npos) << shown;
}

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
  EXPECT_LT(outcome.returned_ns, NS_PER_S) << "waited for a key";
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
