// The hervo program run headless as a person runs it: the exit statuses that stand
// apart from the selector's own, and what cannot be used refused in one line before
// anything runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "host_fixture.h"

namespace host {
namespace {

class CommandLine : public ScratchFolder {
 protected:
  CommandLine() {
    std::filesystem::create_directory(path("songs"));
    std::filesystem::copy_file(std::string(HERVO_SOURCE_DIR) + "/demo/CASTLE.MDX", path("big.mdx"));
    // A song that parses, made larger than the whole memory by what follows it.
    std::filesystem::resize_file(path("big.mdx"), 2'000'000);
    mkfifo(path("fifo").c_str(), 0600);
  }
};

struct UnusableCase {
  const char* name;
  const char* args;
  const char* named;  // what the one line must say
};

class UnusableCommandLine : public CommandLine, public testing::WithParamInterface<UnusableCase> {};

// A FIFO that blocked would hang the run: it is killed then and the test fails.
TEST_P(UnusableCommandLine, Exits64WithOneLineBeforeTheSelectorRuns) {
  EXPECT_EQ(hervo("timeout -s KILL 60", std::string("--headless songs ") + GetParam().args), 64);
  std::string errors = read("err.txt");
  EXPECT_NE(errors.find(GetParam().named), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_EQ(read("out.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableCommandLine,
    testing::Values(UnusableCase{"unknown_option", "--bogus", "--bogus"},
                    UnusableCase{"missing_value", "--tail-ms", "--tail-ms"},
                    UnusableCase{"wrapping_buffer", "--mxdrv-buffer 4294967295 --mxdrv-preload big.mdx",
                                 "--mxdrv-buffer: expected a whole number from 1 to 655360, got '4294967295'"},
                    UnusableCase{"song_beyond_the_buffer", "--mxdrv-preload big.mdx",
                                 "the song to preload big.mdx: larger than 65536 bytes"},
                    UnusableCase{"folder_as_song", "--mxdrv-preload songs", "the song to preload songs: a folder, not a file"},
                    UnusableCase{"device_as_song", "--mxdrv-preload /dev/zero", "/dev/zero: not a regular file"},
                    UnusableCase{"fifo_as_script", "--keys-file fifo", "the key script fifo: not a regular file"},
                    UnusableCase{"device_as_script", "--keys-file /dev/zero", "/dev/zero: not a regular file"},
                    UnusableCase{"folder_as_script", "--keys-file songs", "the key script songs: a folder, not a file"},
                    UnusableCase{"screenshot_in_no_folder", "--screenshot no/such/s.png",
                                 "cannot write no/such/s.png: no such folder no/such"},
                    UnusableCase{"dump_to_a_folder", "--dump songs", "cannot write songs: a folder, not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The selector's 2 and 3 (MXDRV, ZINDO not resident) cannot be taken for the runner's.
TEST_F(CommandLine, TheSelectorsExitCodeOr124WhenStillRunning) {
  struct Run {
    const char* args;
    int status;
  };
  for (Run run : {Run{"--keys ESC", 0}, Run{"--mxdrv none", 2}, Run{"--zindo none", 3}, Run{"--keys wait:100", 124}}) {
    EXPECT_EQ(hervo("", std::string("--headless songs ") + run.args), run.status) << run.args << ": " << read("err.txt");
    EXPECT_EQ(read("err.txt"), "") << run.args;
  }
}

TEST_F(CommandLine, VersionIsOneLineOnStdout) {
  EXPECT_EQ(hervo("", "--version"), 0);
  EXPECT_TRUE(read("out.txt").starts_with("hervo ")) << read("out.txt");
  EXPECT_EQ(read("out.txt").find('\n'), read("out.txt").size() - 1);
  EXPECT_EQ(read("err.txt"), "");
}

TEST_F(CommandLine, ACaptureOfTheScriptAfterTheSelectorEndedIsToldInOneLine) {
  EXPECT_EQ(hervo("", "--headless songs --keys 'ESC wait:1000 shot:late.png'"), 0);
  EXPECT_EQ(read("err.txt"), "hervo: key script: 'shot:late.png' not written: the run had ended before it\n");
  EXPECT_FALSE(exists("late.png"));
}

}  // namespace
}  // namespace host
