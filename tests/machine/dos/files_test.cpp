// File handles: open, read, seek and close on host files, and what DOS refuses.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "dos_fixture.h"

namespace machine::dos::test {
namespace {

// Runs small programs in a Machine whose drive A: is a temporary host folder, and checks both the
// codes their calls return and what the host keeps. The fixture fills the folder and the config;
// each test makes its own Machine from that config and hands a lambda to run. The program ends
// when run returns, so what must outlast it is checked after that. The last test needs a user whom
// file modes bind, so it runs its machine in a forked child and gets the mismatches back as text.
std::string read_host(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

class Files : public testing::Test {
 protected:
  Files() {
    // Each character is the hex digit of its own offset, so the text a read gives also tells where
    // it began.
    folder.add_file("data.bin", "0123456789ABCDEF");
    folder.add_file("ro.bin", "locked");
    folder.make_read_only("ro.bin");
    folder.add_folder("SUB");
    config = config_with({{'A', folder.str()}});
  }

  // Reads `count` bytes from `handle` into the program's memory and returns them.
  static std::string read(uint16_t handle, uint16_t count) {
    uint16_t got = 0;
    // EXPECT and not ASSERT, since a fatal assertion cannot stand in a function that returns a
    // value. A read at the end of a file must also return 0, with got at 0.
    EXPECT_EQ(rd::read(handle, data_at(0x4000), count, got), 0);
    std::string bytes(got, '\0');
    runtime::copy_out(bytes.data(), data_at(0x4000), got);
    return bytes;
  }

  TempFolder folder;
  MachineConfig config;
};

TEST_F(Files, OpenReadSeekClose) {
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    uint32_t position = 0;
    ASSERT_EQ(rd::open("data.bin", 0, handle), 0);
    EXPECT_GE(handle, 5);
    EXPECT_EQ(read(handle, 4), "0123");
    // Four bytes are read, so the position is 4, and 4 + 2 = 6.
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_CURRENT, 2, position), 0);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(read(handle, 3), "678");
    // The file has 16 bytes: 16 - 3 = 13, which leaves "DEF" for a read that asks for ten.
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_END, -3, position), 0);
    EXPECT_EQ(position, 13u);
    EXPECT_EQ(read(handle, 10), "DEF");
    EXPECT_EQ(read(handle, 10), "");
    // A seek past the end succeeds; only the read there comes back empty.
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_START, 100, position), 0);
    EXPECT_EQ(read(handle, 10), "");
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_START, 1, position), 0);
    EXPECT_EQ(read(handle, 2), "12");
    // The origins are 0, 1 and 2, so 3 is refused as a bad function and the handle stays usable.
    EXPECT_EQ(rd::seek(handle, 3, 0, position), rd::ERROR_INVALID_FUNCTION);
    EXPECT_EQ(rd::close(handle), 0);
    uint16_t got = 0;
    EXPECT_EQ(rd::read(handle, data_at(0x4000), 1, got), rd::ERROR_INVALID_HANDLE);
    EXPECT_EQ(rd::close(handle), rd::ERROR_INVALID_HANDLE);
    EXPECT_EQ(rd::close(0x1234), rd::ERROR_INVALID_HANDLE);
  });
}

TEST_F(Files, AReadOnlyFileOpensForReading) {
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    ASSERT_EQ(rd::open("A:\\RO.BIN", 0, handle), 0);
    EXPECT_EQ(read(handle, 100), "locked");
  });
}

TEST_F(Files, WritingIsRefusedAndTheHostFileStaysAsItWas) {
  // Taken before the machine exists, so that a change made by its start would show as well as one
  // made by the opens.
  auto before = std::filesystem::last_write_time(folder / "data.bin");
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    EXPECT_EQ(rd::open("DATA.BIN", 1, handle), rd::ERROR_ACCESS_DENIED);
    EXPECT_EQ(rd::open("DATA.BIN", 2, handle), rd::ERROR_ACCESS_DENIED);
    // Mode 2 with sharing bits set above it: the access asked for is still reading and writing, so
    // the answer is that of mode 2.
    EXPECT_EQ(rd::open("DATA.BIN", 0x42, handle), rd::ERROR_ACCESS_DENIED);
    EXPECT_EQ(rd::open("DATA.BIN", 3, handle), rd::ERROR_INVALID_ACCESS);
    // A missing file is reported as missing even when the mode would be refused.
    EXPECT_EQ(rd::open("NEW.BIN", 1, handle), rd::ERROR_FILE_NOT_FOUND);
  });
  EXPECT_EQ(read_host(folder / "data.bin"), "0123456789ABCDEF");
  EXPECT_EQ(std::filesystem::last_write_time(folder / "data.bin"), before);
  EXPECT_FALSE(std::filesystem::exists(folder / "NEW.BIN"));
}

TEST_F(Files, OpenFailsWithDosErrors) {
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    EXPECT_EQ(rd::open("NOPE.BIN", 0, handle), rd::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(rd::open("NOPE\\DATA.BIN", 0, handle), rd::ERROR_PATH_NOT_FOUND);
    // A folder is found but is no file to open: access denied, not file not found.
    EXPECT_EQ(rd::open("SUB", 0, handle), rd::ERROR_ACCESS_DENIED);
    EXPECT_EQ(rd::open("\\", 0, handle), rd::ERROR_ACCESS_DENIED);
    EXPECT_EQ(rd::open("*.BIN", 0, handle), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::open("Q:\\DATA.BIN", 0, handle), rd::ERROR_PATH_NOT_FOUND);
  });
}

TEST_F(Files, AProcessHasTwentyHandlesOfWhichFiveAreTheDevices) {
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    // Handles 0 to 4 are taken from the start, which leaves 5 to 19, fifteen opens.
    for (int i = 5; i < 20; ++i) ASSERT_EQ(rd::open("DATA.BIN", 0, handle), 0) << i;
    EXPECT_EQ(rd::open("DATA.BIN", 0, handle), rd::ERROR_TOO_MANY_OPEN_FILES);
    // With the table full, 7 becomes the one free number, so the next open must get it.
    EXPECT_EQ(rd::close(7), 0);
    EXPECT_EQ(rd::open("DATA.BIN", 0, handle), 0);
    EXPECT_EQ(handle, 7);
    // The console gives nothing to read.
    EXPECT_EQ(read(0, 10), "");
  });
}

int open_host_files() {
  int count = 0;
  // The iterator's own descriptor is counted too. It is there in every count, so it cancels out
  // when two counts are compared.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(Files, TheFilesOfAProcessAreClosedWhenItEnds) {
  Machine m(config);
  // Counted once the machine is built, so that descriptors it holds for itself belong to both
  // sides of the comparison.
  int before = open_host_files();
  int during = 0;
  run(m, [&] {
    uint16_t handle = 0;
    // Each open overwrites the handle and nothing closes it: only the end of the program can give
    // the three descriptors back.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rd::open("DATA.BIN", 0, handle), 0);
    during = open_host_files();
  });
  EXPECT_EQ(during, before + 3);
  EXPECT_EQ(open_host_files(), before);
}

// Root reads any file whatever its mode: as root, the child gives up root for the
// user "nobody" before it runs `body`, so that the host refuses as it refuses a user.
bool drop_root() {
  const passwd* nobody = getpwnam("nobody");
  uid_t uid = nobody ? nobody->pw_uid : 65534;
  gid_t gid = nobody ? nobody->pw_gid : 65534;
  // The order matters: after setuid the process may no longer change its groups. The chain stops
  // at the first failure, whose errno the caller reports.
  return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

// What `body` returns, run in a child process as a user that is not root.
std::string as_a_user(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "pipe failed";
  pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(pipe_fds[0]);
    std::string report =
        geteuid() != 0 || drop_root() ? body() : std::string("cannot become nobody: ") + std::strerror(errno);
    // A write to a pipe may take only part of the text, so the loop goes on from what was taken.
    for (size_t done = 0; done < report.size();) {
      ssize_t wrote = write(pipe_fds[1], report.data() + done, report.size() - done);
      if (wrote <= 0) break;
      done += size_t(wrote);
    }
    // Leaves without returning into the test, whose locals would then be destroyed in both
    // processes, and without flushing the stdio buffers copied from the parent.
    _exit(0);
  }
  // Must come before the loop below: while the parent holds a write end, its read never sees the
  // end of the pipe and would wait forever.
  close(pipe_fds[1]);
  std::string report;
  char bytes[256];
  // Read to the end before waiting for the child: a report larger than the pipe holds would block
  // the child in write, and waitpid with it.
  for (ssize_t got; (got = read(pipe_fds[0], bytes, sizeof bytes)) > 0;) report.append(bytes, size_t(got));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // An empty report means success, so a child that crashed must add some text.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "the child did not end normally";
  return report;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // A space follows the last name too, which is why the expected text ends in one.
  for (const std::string& name : names) text += name + " ";
  return text;
}

TEST(UnreadableFiles, AreListedDoNotOpenAndTheTerminalIsToldWhyOnceEach) {
  TempFolder folder;
  folder.add_file("SONG.MDX", "song");
  folder.add_file("OTHER.MDX", "other");
  folder.add_file("LOCKED/IN.MDX");
  ASSERT_EQ(chmod((folder / "SONG.MDX").c_str(), 0), 0);
  ASSERT_EQ(chmod((folder / "LOCKED").c_str(), 0), 0);
  // Lets a child that gave up root still enter and list the folder itself.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  std::string report = as_a_user([&] {
    // Expectations that fail in the child would not reach the parent's test result, so mismatches
    // are gathered as text and sent back.
    std::ostringstream notes, failures;
    auto expect = [&](const std::string& got, const std::string& wanted, const char* what) {
      if (got != wanted) failures << what << ": " << got << " instead of " << wanted << "\n";
    };
    Machine m(config_with({{'A', folder.str()}}));
    m.set_notes(notes);
    m.run_program(
        [&] {
          uint16_t handle = 0;
          expect(joined(names(find_all("*.*", 0x10))), "SONG.MDX OTHER.MDX LOCKED ", "listed");
          // Two rounds make four refusals, yet only two notes are expected below: one for each
          // path, in the order they were first refused.
          for (int again = 0; again < 2; ++again) {
            expect(std::to_string(rd::open("SONG.MDX", 0, handle)), std::to_string(rd::ERROR_ACCESS_DENIED), "open");
            expect(std::to_string(rd::chdir("LOCKED")), std::to_string(rd::ERROR_PATH_NOT_FOUND), "chdir");
          }
          expect(std::to_string(rd::open("OTHER.MDX", 0, handle)), "0", "open a readable file");
          return 0;
        },
        "");
    expect(notes.str(),
           "hervo: cannot read " + folder.str() + "/SONG.MDX: permission denied\n" +
               "hervo: cannot read " + folder.str() + "/LOCKED: permission denied\n",
           "notes");
    return failures.str();
  });
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace machine::dos::test
