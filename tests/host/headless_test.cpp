// The headless runner end to end: exit status, the files it writes at the end and in
// the middle of a key script, and the line it gives for what it cannot use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "host/headless.h"
#include "host/scripted_run.h"
#include "host/test_program.h"
#include "host_fixture.h"
#include "machine/machine.h"
#include "machine/pc98/cg_rom.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace host {
namespace {

// Runs small programs in the emulated machine through run_headless and checks the status, the
// output and error text and the files left in the scratch folder. A test sets the shared options,
// calls run, then reads the captures back as PNG, raw bytes or JSON. A program that should outlast
// the run polls memory without end: every peek is a platform call that costs virtual time, so the
// clock still moves on to the stop. Status 124 means the program was still running then, 64 that
// something given could not be used, and otherwise the status is the program's own exit code.
int poll_forever() {
  for (;;) runtime::peek8(0, 0);
}

class Headless : public ScratchFolder {
 protected:
  Headless() { options.headless = true; }

  // Clears both streams first, so a test that runs several times sees the text of its latest run
  // only.
  int run(const machine::ProgramEntry& program) {
    out.str("");
    errors.str("");
    return run_headless(options, program, out, errors);
  }

  // Set before run and kept between runs: a test that loops has to clear what it set.
  HostOptions options;
  std::ostringstream out, errors;
};

TEST_F(Headless, StillRunningAtTheEndGivesStatus124AndWritesEverything) {
  options.screenshot_path = path("s.png");
  options.vram_path = path("v.raw");
  options.dump_path = path("d.json");
  EXPECT_EQ(run(poll_forever), 124);
  Png png = read_png("s.png");
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  // One byte for each dot: 640 x 400 = 256000.
  EXPECT_EQ(read("v.raw").size(), 256000u);
  nlohmann::json dump = read_json("d.json");
  EXPECT_EQ(dump["running"], true);
  // A null tells a program that never ended from one that ended with 0.
  EXPECT_TRUE(dump["exit_code"].is_null());
  EXPECT_EQ(errors.str(), "");
}

// The program returns at once, before the script's 10 ms wait is over. Both captures behind it are
// reported in script order, one line each, while the dropped key A gets no line.
TEST_F(Headless, AProgramThatEndsGivesItsExitCodeAndTellsEachCaptureOfTheScriptItDropped) {
  options.keys = "wait:10 dump:" + path("late.json") + " A shot:" + path("late.png");
  options.dump_path = path("d.json");
  EXPECT_EQ(run([] { return 7; }), 7);
  EXPECT_FALSE(exists("late.json"));
  EXPECT_FALSE(exists("late.png"));
  EXPECT_EQ(errors.str(), "hervo: key script: 'dump:" + path("late.json") +
                              "' not written: the run had ended before it\n"
                              "hervo: key script: 'shot:" +
                              path("late.png") + "' not written: the run had ended before it\n");
  // The dump at the end does not depend on the script and is still written, with the program's own
  // code in it.
  nlohmann::json dump = read_json("d.json");
  EXPECT_EQ(dump["running"], false);
  EXPECT_EQ(dump["exit_code"], 7);
}

TEST_F(Headless, CapturesInTheScriptShowTheMachineAtThatMoment) {
  // Captures at 50 ms and at 250 ms; the program takes vector F0h at 150 ms (each
  // platform call costs its bit of virtual time).
  options.keys = "dump:" + path("early.json") + " vram:" + path("early.raw") + " wait:100 dump:" + path("late.json") +
                 " shot:" + path("late.png");
  options.dump_path = path("end.json");
  EXPECT_EQ(run([] {
              // The loop adds up the cost of its own calls, so it takes 150 ms of virtual time
              // however fast the host is.
              for (machine::Nanoseconds spent = 0; spent < 150 * machine::NS_PER_MS; spent += machine::PLATFORM_CALL_NS) {
                runtime::peek8(0, 0);
              }
              // A vector takes four bytes, so F0h starts at 0xF0 * 4 = 0x3C0. Writing its first
              // word is enough to have it listed as changed.
              runtime::poke16(0, 0xF0 * 4, 0x1234);
              return poll_forever();
            }),
            124);
  nlohmann::json early = read_json("early.json");
  EXPECT_EQ(early["running"], true);
  // Still empty, though the program did change a vector later: the file holds the state at its
  // token, not at the end.
  EXPECT_EQ(early["vectors_changed"], nlohmann::json::array());
  EXPECT_EQ(read("early.raw").size(), 256000u);
  EXPECT_EQ(read_json("late.json")["vectors_changed"], nlohmann::json::array({"F0"}));
  EXPECT_EQ(read_png("late.png").width, 640);
  EXPECT_EQ(read_json("end.json")["vectors_changed"], nlohmann::json::array({"F0"}));
}

// The two good tokens in front of JUMP do not run either, as the whole script is read before the
// program starts.
TEST_F(Headless, AnUnknownTokenIsNamedAndNothingRuns) {
  options.keys = "A wait:10 JUMP";
  options.dump_path = path("d.json");
  bool ran = false;
  EXPECT_EQ(run([&] {
              ran = true;
              return 0;
            }),
            64);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(exists("d.json"));
  EXPECT_TRUE(errors.str().starts_with("hervo: key script: unknown token: 'JUMP'; keys are ESC ")) << errors.str();
  // The first newline is also the last character, so the text is a single line. An empty text
  // would pass here too, since npos equals 0 - 1; the check above rules that out.
  EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1) << errors.str();
}

TEST_F(Headless, TheKeyScriptCanComeFromAFile) {
  {
    // The inner scope closes the stream, so the text is on disk before the runner opens the file.
    // The newline and the indent stand between tokens as spaces do.
    std::ofstream script(path("keys.txt"));
    script << "wait:10\n  dump:" << path("d.json") << "\n";
  }
  options.keys_file = path("keys.txt");
  EXPECT_EQ(run(poll_forever), 124);
  EXPECT_TRUE(exists("d.json"));
}

// A host file that is no key script, or no song, is named before anything runs: a FIFO
// is not waited on and a device not read.
struct InputCase {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  // A function and not a string, because the scratch folder gets its name only when the fixture is
  // built, long after the cases are listed.
  std::function<std::string(const std::filesystem::path& folder)> make;  // the path to give, in the scratch folder
  const char* why;
};

class UnusableInputs : public Headless, public testing::WithParamInterface<InputCase> {
 protected:
  // Expects status 64, a program that never started and one error line holding the path as given,
  // a colon and the case's reason.
  void expect_unusable(const std::string& given) {
    bool ran = false;
    EXPECT_EQ(run([&] {
                ran = true;
                return 0;
              }),
              64);
    EXPECT_FALSE(ran);
    std::string line = errors.str();
    EXPECT_NE(line.find(given + ": " + GetParam().why), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  }
};

TEST_P(UnusableInputs, AsAKeyScriptAreNamedWithTheUnusableStatus) {
  options.keys_file = GetParam().make(path(""));
  expect_unusable(options.keys_file);
}

TEST_P(UnusableInputs, AsASongToPreloadAreNamedWithTheUnusableStatus) {
  options.machine.mxdrv_preload = GetParam().make(path(""));
  expect_unusable(options.machine.mxdrv_preload);
}

// Opening a FIFO for reading blocks until something opens it for writing, and nothing here does,
// so a runner that simply opened it would hang the test.
std::string fifo(const std::filesystem::path& folder) {
  std::string name = (folder / "fifo").string();
  if (mkfifo(name.c_str(), 0600) != 0) ADD_FAILURE() << "cannot make " << name;
  return name;
}

// One byte over the limit, and all blanks, so its size is the only thing to object to. The
// temporary stream is closed at the end of its statement, before the path is used.
std::string huge(const std::filesystem::path& folder) {
  std::string name = (folder / "huge").string();
  std::ofstream(name, std::ios::binary) << std::string(KEY_SCRIPT_BYTES_MAX + 1, ' ');
  return name;
}

// Each case runs twice, once as a key script and once as a song. /dev/zero never comes to an end,
// so reading it whole would not finish.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableInputs,
    testing::Values(InputCase{"missing", [](const auto& folder) { return (folder / "missing.txt").string(); },
                              "No such file or directory"},
                    InputCase{"folder", [](const auto& folder) { return folder.string(); }, "a folder, not a file"},
                    InputCase{"fifo", fifo, "not a regular file"},
                    InputCase{"device", [](const auto&) { return std::string("/dev/zero"); }, "not a regular file"},
                    InputCase{"huge", huge, "larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Headless, AFileThatCannotBeWrittenIsNamedBeforeTheProgramRuns) {
  bool ran = false;
  auto program = [&] {
    ran = true;
    return poll_forever();
  };
  { std::ofstream(path("file")) << "x"; }
  // Points at the option to spoil, so one loop covers the four output paths and a capture inside
  // the key script.
  struct Bad {
    std::string* option;
    std::string value;
    // Differs from the value only for the key script, where the path is a part of the text.
    std::string named;  // the path the line names
    std::string why;
  };
  std::string in_script = path("no/such/d.json");
  for (const Bad& bad :
       {Bad{&options.screenshot_path, path("no/such/s.png"), path("no/such/s.png"), "no such folder " + path("no/such")},
        Bad{&options.dump_path, path(""), path(""), "a folder, not a file"},
        Bad{&options.vram_path, path("file/v.raw"), path("file/v.raw"), "Not a directory"},
        Bad{&options.wav_path, path("no/a.wav"), path("no/a.wav"), "no such folder " + path("no")},
        Bad{&options.keys, "A dump:" + in_script, in_script, "no such folder " + path("no/such")}}) {
    *bad.option = bad.value;
    EXPECT_EQ(run(program), 64) << bad.value;
    EXPECT_FALSE(ran) << bad.value;
    EXPECT_EQ(errors.str(), "hervo: cannot write " + bad.named + ": " + bad.why + "\n");
    // Leaves one bad path at a time; otherwise the next run could name this one again.
    bad.option->clear();
  }
}

// The folder is there when the paths are checked before the run and gone when the dump comes due,
// so the failure can only show up in the middle. Status 64 and not 124 shows that the failed
// capture decided the outcome.
TEST_F(Headless, ACaptureOfTheScriptThatFailsStopsTheRunThere) {
  std::filesystem::create_directory(path("out"));
  options.keys = "wait:10 dump:" + path("out/d.json") + " wait:10000";
  options.tail_ms = 100000;
  // The folder goes away while the program runs.
  EXPECT_EQ(run([&] {
              // This removes an empty folder only and throws otherwise, so the check before the
              // run must have left no file in it.
              std::filesystem::remove(path("out"));
              return poll_forever();
            }),
            64);
  EXPECT_NE(errors.str().find("cannot write " + path("out/d.json")), std::string::npos) << errors.str();
}

TEST_F(Headless, AMachineThatCannotBeBuiltIsNamedWithTheUnusableStatus) {
  options.machine.drives = {{'A', path("no-such-folder")}};
  bool ran = false;
  EXPECT_EQ(run([&] {
              ran = true;
              return 0;
            }),
            64);
  EXPECT_FALSE(ran);
  EXPECT_NE(errors.str().find("no-such-folder"), std::string::npos) << errors.str();
  EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1) << errors.str();
}

TEST_F(Headless, TheDumpHasDosTheInterpreterAndTheDrivers) {
  std::filesystem::create_directories(path("songs/OLD"));
  options.machine.drives = {{'A', path("songs")}, {'B', ""}};
  options.machine.start = "A:\\OLD";
  // Without a version the driver is not installed, which the dump shows as resident false and
  // nothing else.
  options.machine.mxdrv_version.reset();
  options.program_args = {"L3", "N"};
  options.dump_path = path("d.json");
  std::string tail;
  EXPECT_EQ(run([&] {
              // The arguments are joined with a space in front of each, as DOS passes a command
              // tail: L3 and N give " L3 N".
              tail = runtime::dos::command_tail();
              uint16_t segment = 0, largest = 0;
              runtime::dos::alloc(16, segment, largest);
              runtime::dos::exec("A:\\COMMAND.COM", "/C NOSUCH 1 2");
              // These two bytes are one Shift JIS character. The output stream and the dump both
              // give it as UTF-8.
              runtime::dos::print_string("\x8A\xBF\r\n");
              runtime::out8(0x02, 0x04);
              // Ends the program here: the status is 5, not the 0 returned below.
              runtime::dos::exit(5);
              return 0;
            }),
            5);
  EXPECT_EQ(tail, " L3 N");
  EXPECT_EQ(out.str(), "漢\r\n");
  nlohmann::json dump = read_json("d.json");
  EXPECT_EQ(dump["running"], false);
  EXPECT_EQ(dump["exit_code"], 5);
  EXPECT_EQ(dump["stdout"], "漢\r\n");
  EXPECT_EQ(dump["exec"], nlohmann::json::array({"NOSUCH 1 2"}));
  EXPECT_EQ(dump["irq_mask"], 0x04);
  EXPECT_EQ(dump["dos"]["drive"], "A:");
  EXPECT_EQ(dump["dos"]["cwd"]["A:"], "A:\\OLD");
  // Both stand at the top level of the dump and must not be repeated under "dos".
  EXPECT_FALSE(dump["dos"].contains("stdout"));
  EXPECT_FALSE(dump["dos"].contains("exec"));
  EXPECT_EQ(dump["mxdrv"], nlohmann::json({{"resident", false}}));
  EXPECT_EQ(dump["zindo"]["resident"], true);
}

// The machine's test program, seen through the runner's files.
class TestProgram : public Headless {
 protected:
  TestProgram() {
    options.vram_path = path("v.raw");
    options.screenshot_path = path("s.png");
    options.dump_path = path("d.json");
  }
  // Rows follow each other without padding, 640 bytes each: dot (1, 200) is byte 200 * 640 + 1 =
  // 128001.
  uint8_t dot(const std::string& vram, int x, int y) { return uint8_t(vram[size_t(y) * 640 + size_t(x)]); }
};

TEST_F(TestProgram, DrawsItsFrameAndBarsThroughTheGrcg) {
  EXPECT_EQ(run(test_program), 124);
  std::string vram = read("v.raw");
  ASSERT_EQ(vram.size(), 256000u);
  EXPECT_EQ(dot(vram, 320, 10), 1);  // the background
  // The bars are 80 dots wide and sampled at their middle: bar 3 at x = 280 is colour 11 in the
  // upper row and 3 in the lower.
  for (int bar = 0; bar < 8; ++bar) {
    EXPECT_EQ(dot(vram, bar * 80 + 40, 200), 8 + bar) << bar;
    EXPECT_EQ(dot(vram, bar * 80 + 40, 330), bar) << bar;
  }
  // The frame's sides changed one dot of their bytes only.
  EXPECT_EQ(dot(vram, 0, 200), 15);
  EXPECT_EQ(dot(vram, 1, 200), 8);
  EXPECT_EQ(dot(vram, 639, 200), 15);
  EXPECT_EQ(dot(vram, 0, 100), 15);
  EXPECT_EQ(dot(vram, 1, 100), 1);
  EXPECT_EQ(dot(vram, 320, 88), 15);
  EXPECT_EQ(dot(vram, 320, 375), 15);
  EXPECT_EQ(dot(vram, 320, 376), 1);

  nlohmann::json graphics = read_json("d.json")["graphics"];
  EXPECT_EQ(graphics["analog"], true);
  EXPECT_EQ(graphics["grcg_mode"], 0);
  EXPECT_EQ(graphics["palette"][0], nlohmann::json::array({0, 0, 0}));
  // Levels from 0 to 15 in the order red, green, blue.
  EXPECT_EQ(graphics["palette"][6], nlohmann::json::array({10, 10, 0}));
  EXPECT_EQ(graphics["palette"][8], nlohmann::json::array({5, 5, 5}));
  EXPECT_EQ(graphics["palette"][9], nlohmann::json::array({5, 5, 15}));
  EXPECT_EQ(graphics["palette"][15], nlohmann::json::array({15, 15, 15}));
}

TEST_F(TestProgram, TheScreenshotShowsTheGraphicsInPaletteColoursWithTheTextOverThem) {
  EXPECT_EQ(run(test_program), 124);
  Png png = read_png("s.png");
  ASSERT_EQ(png.width, 640);
  using Rgb = std::array<uint8_t, 3>;
  // A level becomes a byte by multiplying by 17, so blue level 10 gives 170 and level 15 gives
  // 255.
  const Rgb background{0, 0, 170}, white{255, 255, 255};
  EXPECT_EQ(png.at(40, 200), (Rgb{85, 85, 85}));    // colour 8: levels 5 x 17
  EXPECT_EQ(png.at(120, 200), (Rgb{85, 85, 255}));  // colour 9
  EXPECT_EQ(png.at(520, 330), (Rgb{170, 170, 0}));  // colour 6
  EXPECT_EQ(png.at(0, 200), white);

  // "H" of the banner at the top left, white on the graphics, and the reversed yellow
  // "HERVO" of row 23: yellow wherever the glyph has no dot.
  machine::Machine glyphs{{}};
  // The expected dots come from the character ROM of a second machine, so the test holds no copy
  // of the font.
  std::array<uint8_t, 16> h = glyphs.cg_rom().ank_glyph('H');
  int dots = 0;
  for (int r = 0; r < 16; ++r) {
    for (int x = 0; x < 8; ++x) {
      // The top bit is the leftmost dot.
      bool on = h[r] & (0x80 >> x);
      dots += on;
      EXPECT_EQ(png.at(x, r), on ? white : background) << x << "," << r;
      // Text rows are 16 dots high, so row 23 starts at 368 and its eighth line, r = 7, is the
      // frame's line at 375.
      int y = 23 * 16 + r;
      Rgb under = y == 375 ? white : background;  // the frame's bottom line runs through row 23
      // The word starts at x = 64, column 8: two spaces, two kanji of two columns each and two
      // more spaces. Reversed text lets the graphics through where the glyph has dots.
      EXPECT_EQ(png.at(64 + x, y), on ? under : (Rgb{255, 255, 0})) << x << "," << r;
    }
  }
  // A blank glyph would satisfy the loop without showing that any text was drawn.
  EXPECT_GT(dots, 10);

  nlohmann::json text = read_json("d.json")["text"];
  EXPECT_EQ(text["rows"][0], TEST_PROGRAM_BANNER);
  EXPECT_EQ(text["rows"][1], TEST_PROGRAM_PROMPT);
  EXPECT_EQ(text["rows"][23], "  漢字  HERVO");
  EXPECT_EQ(text["function_keys_shown"], true);
  EXPECT_EQ(read_json("d.json")["graphics"]["shown"], true);
}

struct KeysCase {
  std::string keys;
  int status;
  // An empty string stands for a row where no key was echoed.
  std::vector<std::string> echoed;  // text rows 2 and 3
};

class TestProgramKeys : public TestProgram, public testing::WithParamInterface<KeysCase> {};

TEST_P(TestProgramKeys, EndsWithItsExitCodeAndShowsTheKeyWords) {
  options.keys = GetParam().keys;
  EXPECT_EQ(run(test_program), GetParam().status);
  EXPECT_EQ(out.str(), "HERVO テスト ok\r\n");
  nlohmann::json dump = read_json("d.json");
  // 124 is the one status here that means the program had not ended.
  EXPECT_EQ(dump["running"], GetParam().status == 124);
  EXPECT_EQ(dump["stdout"], "HERVO テスト ok\r\n");
  EXPECT_EQ(dump["text"]["rows"][2], GetParam().echoed[0]);
  EXPECT_EQ(dump["text"]["rows"][3], GetParam().echoed[1]);
  EXPECT_EQ(dump["vectors_changed"], nlohmann::json::array());
}

// ESC ends the program with 0 as the first key and 1 as the second. Any other second key here ends
// it with the high byte of its word: 2D42 gives 2Dh and 6200 gives 62h. After RETURN alone it
// still waits, hence 124. CAPS gives no key word, so it takes no row.
INSTANTIATE_TEST_SUITE_P(Cases, TestProgramKeys,
                         testing::Values(KeysCase{"ESC A", 0, {"KEY 001B", ""}},
                                         KeysCase{"A ESC", 1, {"KEY 1D61", "KEY 001B"}},
                                         KeysCase{"A SHIFT+B ESC", 0x2D, {"KEY 1D61", "KEY 2D42"}},
                                         KeysCase{"caps kp5 wait:1000 F1", 0x62, {"KEY 4735", "KEY 6200"}},
                                         KeysCase{"RETURN", 124, {"KEY 1C0D", ""}}));

}  // namespace
}  // namespace host
