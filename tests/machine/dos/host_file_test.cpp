// Reading a host file: what a read at any place and of any size gives, through the
// stretch read ahead.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "machine/dos/files.h"
#include "support/temp_folder.h"

namespace machine::dos {
namespace {

constexpr size_t AHEAD = HostFile::READ_AHEAD_BYTES;

class HostFiles : public testing::Test {
 protected:
  HostFiles() {
    std::mt19937 draw(3);
    for (char& c : bytes) c = char(draw());
    folder.add_file("data.bin", bytes);
  }

  HostFile open_file() { return HostFile(Fd(::open((folder.path() / "data.bin").c_str(), O_RDONLY))); }

  std::string read(HostFile& file, uint32_t position, size_t count) {
    std::string got(count, '\0');
    got.resize(file.read_at(position, reinterpret_cast<uint8_t*>(got.data()), count));
    return got;
  }

  std::string bytes = std::string(3 * AHEAD + 777, '\0');
  hervo::test::TempFolder folder;
};

TEST_F(HostFiles, AReadGivesTheFilesBytesWhereverItFalls) {
  struct Read {
    uint32_t position;
    size_t count;
  };
  // In order a block at a time, across a stretch's end, back before it, larger than
  // a stretch, up to the end and past it.
  const Read reads[] = {{0, 1024},          {1024, 1024},         {AHEAD - 100, 1024}, {AHEAD + 924, 1},
                        {10, 5},            {AHEAD - 1, 2},       {5, AHEAD + 9},      {2 * AHEAD, AHEAD + 776},
                        {3 * AHEAD, 1024},  {3 * AHEAD + 777, 4}, {4 * AHEAD, 10},     {0, 0}};
  HostFile file = open_file();
  for (const Read& r : reads) {
    std::string expected = r.position < bytes.size() ? bytes.substr(r.position, r.count) : "";
    EXPECT_EQ(read(file, r.position, r.count), expected) << r.position << " " << r.count;
  }
}

TEST_F(HostFiles, AReadAtTheEndSeesWhatTheFileHasGrownBy) {
  HostFile file = open_file();
  EXPECT_EQ(read(file, uint32_t(bytes.size() - 10), 1024), bytes.substr(bytes.size() - 10));
  std::ofstream(folder.path() / "data.bin", std::ios::binary | std::ios::app) << "MORE";
  EXPECT_EQ(read(file, uint32_t(bytes.size() - 2), 1024), bytes.substr(bytes.size() - 2) + "MORE");
}

}  // namespace
}  // namespace machine::dos
