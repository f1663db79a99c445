// What becomes of the files hervo is asked to write when the disk refuses them, when
// they are devices or links, and when the run is stopped by a signal: an earlier file
// is replaced only by a complete one, nothing but our own temporary file is ever
// removed, and a stopped run still writes everything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <sstream>

#include "host/headless.h"
#include "host/scripted_run.h"
#include "host_fixture.h"
#include "runtime/cpu.h"

namespace host {
namespace {

int poll_forever() {
  for (;;) runtime::peek8(0, 0);
}

const std::string LIBRARY = std::string(HERVO_SOURCE_DIR) + "/demo";

class CaptureFiles : public ScratchFolder {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path(""))) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }

  void make(const std::string& name, const std::string& contents) { std::ofstream(path(name)) << contents; }

  int run(const HostOptions& options) { return run_headless(options, poll_forever, out, errors); }

  std::ostringstream out, errors;
};

struct Refused {
  const char* option;
  const char* name;
};

class FullDisk : public CaptureFiles, public testing::WithParamInterface<Refused> {};

// The file size limit stands in for a disk that fills up: each write past it fails as
// it would with no space left.
TEST_P(FullDisk, TheEarlierFileStaysAndNothingOfOursIsLeft) {
  make(GetParam().name, "the earlier file");
  int status = hervo("ulimit -f 4; trap '' XFSZ; exec", "--headless --drive 'A=" + LIBRARY +
                                                          "' --keys wait:3000 " + GetParam().option + " " +
                                                          GetParam().name);
  EXPECT_EQ(status, STATUS_UNUSABLE);
  std::string line = read("err.txt");
  EXPECT_NE(line.find(std::string("cannot write ") + GetParam().name), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_EQ(read(GetParam().name), "the earlier file");
  std::vector<std::string> left{GetParam().name, "err.txt", "out.txt"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(names(), left);
}

INSTANTIATE_TEST_SUITE_P(Captures, FullDisk,
                         testing::Values(Refused{"--screenshot", "s.png"}, Refused{"--vram", "v.raw"},
                                         Refused{"--dump", "d.json"}, Refused{"--wav", "a.wav"}),
                         [](const auto& info) { return std::string(info.param.option + 2); });

TEST_F(CaptureFiles, ACompleteFileReplacesTheEarlierOneAndKeepsItsPermissions) {
  make("s.png", "the earlier file");
  chmod(path("s.png").c_str(), 0640);
  HostOptions options;
  options.screenshot_path = path("s.png");
  EXPECT_EQ(run(options), STATUS_STILL_RUNNING);
  EXPECT_EQ(read_png("s.png").width, 640);
  struct stat st {};
  stat(path("s.png").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"s.png"});
}

// A device is written in place, never renamed over or removed; its errors are told
// like any other.
TEST_F(CaptureFiles, ADeviceIsWrittenInPlaceAndStays) {
  // Where device nodes can be made, a full one of our own, else the system's.
  std::string full = path("full");
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
  struct Case {
    std::string device;
    int status;
  };
  for (const Case& c : {Case{full, STATUS_UNUSABLE}, Case{"/dev/null", STATUS_STILL_RUNNING}}) {
    HostOptions options;
    options.screenshot_path = c.device;
    options.dump_path = path("d.json");
    errors.str("");
    EXPECT_EQ(run(options), c.status) << c.device;
    struct stat st {};
    ASSERT_EQ(stat(c.device.c_str(), &st), 0) << c.device;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.device;
    if (c.status == STATUS_UNUSABLE) {
      EXPECT_EQ(errors.str(), "hervo: cannot write " + c.device + ": " + std::strerror(ENOSPC) + "\n");
    }
  }
  // The run that wrote to /dev/null went on to the dump.
  EXPECT_TRUE(exists("d.json"));
}

TEST_F(CaptureFiles, ALinkedFileIsReplacedWhereItLivesAndTheLinkStays) {
  std::filesystem::create_directory(path("real"));
  make("real/s.png", "the earlier file");
  std::filesystem::create_symlink("real/s.png", path("s.png"));
  HostOptions options;
  options.screenshot_path = path("s.png");
  EXPECT_EQ(run(options), STATUS_STILL_RUNNING);
  EXPECT_TRUE(std::filesystem::is_symlink(path("s.png")));
  EXPECT_EQ(read_png("real/s.png").width, 640);
  EXPECT_EQ(names(), (std::vector<std::string>{"real", "s.png"}));
}

// Named as /dev/stdout, standard output is written where it stands: after what is
// already in a file opened for appending, which stays.
TEST_F(CaptureFiles, StandardOutputIsWrittenWhereItStands) {
  make("log.txt", "earlier line\n");
  std::string command = "cd '" + path("") + "' && '" HERVO_EXECUTABLE "' --headless --drive 'A=" + LIBRARY +
                        "' --keys wait:500 --dump /dev/stdout >>log.txt 2>err.txt";
  ASSERT_EQ(std::system(command.c_str()), STATUS_STILL_RUNNING << 8) << read("err.txt");
  std::string log = read("log.txt");
  EXPECT_EQ(log.rfind("earlier line\n", 0), 0u) << log.substr(0, 100);
  ASSERT_NE(log.find('{'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(log.substr(log.find('{')))["running"], true);
  EXPECT_EQ(names(), (std::vector<std::string>{"err.txt", "log.txt"}));
}

class Stopped : public CaptureFiles, public testing::WithParamInterface<int> {};

// The run is stopped once a good second of sound has been written: the file's header
// says so by then. The machine then stops where it is, and the captures and the
// finished file are written as at the end of a script.
TEST_P(Stopped, BySignalTheRunWritesEverythingAndEndsWith128PlusTheSignal) {
  const int signal = GetParam();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(path("").c_str()) != 0) _exit(126);
    int out_fd = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::signal(signal, SIG_DFL);
    execl(HERVO_EXECUTABLE, HERVO_EXECUTABLE, "--headless", "--drive", ("A=" + LIBRARY).c_str(), "--keys",
          "wait:3600000", "--wav", "a.wav", "--dump", "d.json", "--screenshot", "s.png", nullptr);
    _exit(127);
  }
  // Waits for the sound file under its temporary name to have a header that counts at
  // least a second.
  auto counted_bytes = [&]() -> uint64_t {
    for (const std::string& name : names()) {
      if (name.rfind(".a.wav.", 0) != 0) continue;
      std::string bytes = read(name);
      if (bytes.size() < 80) return 0;
      uint32_t data = 0;
      std::memcpy(&data, bytes.data() + 76, 4);
      return data;
    }
    return 0;
  };
  for (int i = 0; i < 6000 && counted_bytes() < 192'000; ++i) usleep(10'000);
  ASSERT_GE(counted_bytes(), 192'000u) << read("err.txt");
  kill(child, signal);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << read("err.txt");
  EXPECT_EQ(read("err.txt"), "");
  std::string wav = read("a.wav");
  ASSERT_GT(wav.size(), 80u + 192'000);
  uint32_t riff = 0, data = 0;
  std::memcpy(&riff, wav.data() + 4, 4);
  std::memcpy(&data, wav.data() + 76, 4);
  EXPECT_EQ(riff, wav.size() - 8);
  EXPECT_EQ(data, wav.size() - 80);
  EXPECT_EQ(read_json("d.json")["running"], true);
  EXPECT_EQ(read_png("s.png").width, 640);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.wav", "d.json", "err.txt", "out.txt", "s.png"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped, testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace host
