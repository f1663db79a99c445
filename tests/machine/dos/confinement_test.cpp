// A host process changing a drive's folders while DOS uses them: whatever it swaps in,
// DOS never reads, lists or enters anything outside the drive's folder.
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "dos_fixture.h"

namespace machine::dos::test {
namespace {

constexpr std::string_view INSIDE = "INSIDE";
constexpr std::string_view OUTSIDE = "OUTSIDE";
constexpr int ROUNDS = 2000;
constexpr int SWAPS_AT_LEAST = 2000;

struct SwapCase {
  const char* name;
  bool absolute_link;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name << " link"; }

class SwapRace : public testing::TestWithParam<SwapCase> {
 protected:
  SwapRace() {
    host.add_file("a/SONGS/SONG.MDX", INSIDE);
    host.add_file("outside/SONGS/SONG.MDX", OUTSIDE);
    host.add_file("outside/SONGS/LEAK.MDX", OUTSIDE);
    host.add_folder("outside/SONGS/DEEPER");
    host.add_file("outside/SONGS/DEEPER/SONG.MDX", OUTSIDE);
    host.add_file("outside/SONGS/DEEPER/LEAK.MDX", OUTSIDE);
    host.add_folder("a/SONGS/DEEPER");
    host.add_file("a/SONGS/DEEPER/SONG.MDX", INSIDE);
    // A name DOS cannot see, so that only the swapped folder shows the link.
    host.add_symlink("a/.swap", GetParam().absolute_link ? host / "outside/SONGS" : "../outside/SONGS");
  }

  TempFolder host;
};

// What one round of DOS calls saw of the outside.
struct Seen {
  int outside_bytes = 0;
  int outside_names = 0;
  int opened = 0;
  int refused = 0;
};

std::string read_all(uint16_t handle) {
  uint16_t got = 0;
  if (rd::read(handle, data_at(0x4000), 64, got) != 0) return "read failed";
  std::string bytes(got, '\0');
  runtime::copy_out(bytes.data(), data_at(0x4000), got);
  return bytes;
}

void list(const char* pattern, Seen& seen) {
  static const std::set<std::string> inside = {".", "..", "SONG.MDX", "DEEPER"};
  for (const std::string& name : names(find_all(pattern, 0x10)))
    if (!inside.contains(name)) ++seen.outside_names;
}

void open_and_read(const char* path, Seen& seen) {
  uint16_t handle = 0;
  if (rd::open(path, 0, handle) != 0) {
    ++seen.refused;
    return;
  }
  ++seen.opened;
  if (read_all(handle) != INSIDE) ++seen.outside_bytes;
  rd::close(handle);
}

TEST_P(SwapRace, ASwappedInLinkToOutsideIsNeverFollowed) {
  std::atomic<bool> done{false}, swapping{true};
  std::atomic<int> swaps{0};
  std::string songs = (host / "a/SONGS").string(), link = (host / "a/.swap").string();
  std::thread swapper([&] {
    while (!done) {
      if (renameat2(AT_FDCWD, songs.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) {
        ADD_FAILURE() << "renameat2: " << std::strerror(errno);
        swapping = false;
        return;
      }
      ++swaps;
    }
  });
  Seen seen;
  Machine m(config_with({{'A', (host / "a").string()}}));
  run(m, [&] {
    for (int round = 0; round < ROUNDS || (swapping && swaps < SWAPS_AT_LEAST); ++round) {
      open_and_read("A:\\SONGS\\SONG.MDX", seen);
      open_and_read("A:\\SONGS\\DEEPER\\SONG.MDX", seen);
      list("A:\\SONGS\\*.*", seen);
      if (rd::chdir("A:\\SONGS\\DEEPER") == 0) {
        list("*.*", seen);
        open_and_read("SONG.MDX", seen);
        // The current directory is kept as DOS's path: it is looked up anew each time.
        rd::chdir("\\");
      }
    }
  });
  done = true;
  swapper.join();
  EXPECT_EQ(seen.outside_bytes, 0);
  EXPECT_EQ(seen.outside_names, 0);
  RecordProperty("opened", seen.opened);
  RecordProperty("refused", seen.refused);
}

INSTANTIATE_TEST_SUITE_P(Links, SwapRace,
                         testing::Values(SwapCase{"relative", false}, SwapCase{"absolute", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace machine::dos::test
