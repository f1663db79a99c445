// File handles: open, read, seek and close on host files, and what DOS refuses.
#include <fstream>
#include <sstream>

#include "dos_fixture.h"

namespace machine::dos::test {
namespace {

std::string read_host(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

class Files : public testing::Test {
 protected:
  Files() {
    folder.add_file("data.bin", "0123456789ABCDEF");
    folder.add_file("ro.bin", "locked");
    folder.make_read_only("ro.bin");
    folder.add_folder("SUB");
    config = config_with({{'A', folder.str()}});
  }

  // Reads `count` bytes from `handle` into the program's memory and returns them.
  static std::string read(uint16_t handle, uint16_t count) {
    uint16_t got = 0;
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
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_CURRENT, 2, position), 0);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(read(handle, 3), "678");
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_END, -3, position), 0);
    EXPECT_EQ(position, 13u);
    EXPECT_EQ(read(handle, 10), "DEF");
    EXPECT_EQ(read(handle, 10), "");
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_START, 100, position), 0);
    EXPECT_EQ(read(handle, 10), "");
    EXPECT_EQ(rd::seek(handle, rd::SEEK_FROM_START, 1, position), 0);
    EXPECT_EQ(read(handle, 2), "12");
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
  auto before = std::filesystem::last_write_time(folder / "data.bin");
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    EXPECT_EQ(rd::open("DATA.BIN", 1, handle), rd::ERROR_ACCESS_DENIED);
    EXPECT_EQ(rd::open("DATA.BIN", 2, handle), rd::ERROR_ACCESS_DENIED);
    EXPECT_EQ(rd::open("DATA.BIN", 0x42, handle), rd::ERROR_ACCESS_DENIED);
    EXPECT_EQ(rd::open("DATA.BIN", 3, handle), rd::ERROR_INVALID_ACCESS);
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
    for (int i = 5; i < 20; ++i) ASSERT_EQ(rd::open("DATA.BIN", 0, handle), 0) << i;
    EXPECT_EQ(rd::open("DATA.BIN", 0, handle), rd::ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(rd::close(7), 0);
    EXPECT_EQ(rd::open("DATA.BIN", 0, handle), 0);
    EXPECT_EQ(handle, 7);
    // The console gives nothing to read.
    EXPECT_EQ(read(0, 10), "");
  });
}

int open_host_files() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(Files, TheFilesOfAProcessAreClosedWhenItEnds) {
  Machine m(config);
  int before = open_host_files();
  int during = 0;
  run(m, [&] {
    uint16_t handle = 0;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rd::open("DATA.BIN", 0, handle), 0);
    during = open_host_files();
  });
  EXPECT_EQ(during, before + 3);
  EXPECT_EQ(open_host_files(), before);
}

}  // namespace
}  // namespace machine::dos::test
