// Opening host entries beneath a folder, by the kernel's openat2 and by the walk that
// stands in for it: both give the same, and neither leads out.
#include "machine/dos/beneath.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "support/temp_folder.h"

namespace machine::dos::test {
namespace {

using hervo::test::TempFolder;

using Open = Fd (*)(int, const std::string&, int);

// Both resolvers take the folder's descriptor, a path relative to it and the open flags, so one
// table can drive them through the same cases; the name labels a failure.
struct Resolver {
  const char* name;
  Open open;
};

const Resolver RESOLVERS[] = {{"openat2", open_beneath}, {"walk", open_beneath_by_walk}};

// What an open gave: the file's contents, "folder", or the error's name.
std::string what_opened(const Fd& fd, int error) {
  if (!fd) return strerrorname_np(error);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return "fstat failed";
  if (S_ISDIR(st.st_mode)) return "folder";
  // Every fixture file is shorter than 64 bytes, so one read gets it whole.
  char bytes[64];
  ssize_t got = pread(fd.get(), bytes, sizeof bytes, 0);
  return got < 0 ? "read failed" : std::string(bytes, size_t(got));
}

struct BeneathCase {
  const char* path;
  const char* opens;
};

void PrintTo(const BeneathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class Beneath : public testing::TestWithParam<BeneathCase> {
 protected:
  Beneath() {
    host.add_file("outside.txt", "out");
    host.add_file("d/file.txt", "in");
    host.add_file("d/SUB/DEEP/deep.txt", "deep");
    host.add_symlink("d/LINKIN", "SUB");
    // From d/SUB/DEEP the two steps up end at d itself, so UP/file.txt is d/file.txt and stays
    // within the folder.
    host.add_symlink("d/SUB/DEEP/UP", "../..");
    host.add_symlink("d/SUB/TWICE", "../LINKIN/DEEP/deep.txt");
    host.add_symlink("d/OUT", "../outside.txt");
    // Counted from d/SUB: DEEP goes one down, the first two ".." lead back to d, and the third
    // leaves it. The path must be judged step by step, since its start looks harmless.
    host.add_symlink("d/SUB/ESCAPE", "DEEP/../../../outside.txt");
    // The target lies inside d, yet the link is refused with EXDEV: an absolute path starts from
    // the host's root, not from the folder.
    host.add_symlink("d/ABSIN", host / "d/file.txt");
    host.add_symlink("d/LOOP", "LOOP");
    host.add_symlink("d/DANGLING", "nowhere");
    // O_PATH is enough for a descriptor that serves as the starting point of other opens.
    folder = Fd(open((host / "d").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }

  TempFolder host;
  Fd folder;
};

TEST_P(Beneath, BothResolversOpenTheSame) {
  for (const Resolver& resolver : RESOLVERS) {
    Fd fd = resolver.open(folder.get(), GetParam().path, O_RDONLY);
    // errno is read straight after the open; a call put in between could replace the error that
    // the case expects.
    EXPECT_EQ(what_opened(fd, errno), GetParam().opens) << resolver.name;
  }
}

// "SUB/../file.txt" passes because it stays in the folder at each step, while "../d/file.txt"
// fails although it would come back to a file inside.
INSTANTIATE_TEST_SUITE_P(Cases, Beneath,
                         testing::Values(BeneathCase{"file.txt", "in"}, BeneathCase{"", "folder"},
                                         BeneathCase{"SUB//DEEP/./deep.txt", "deep"},
                                         BeneathCase{"LINKIN/DEEP/deep.txt", "deep"},
                                         BeneathCase{"SUB/DEEP/UP/file.txt", "in"}, BeneathCase{"SUB/TWICE", "deep"},
                                         BeneathCase{"SUB/../file.txt", "in"}, BeneathCase{"SUB/DEEP/UP", "folder"},
                                         BeneathCase{"..", "EXDEV"}, BeneathCase{"../d/file.txt", "EXDEV"},
                                         BeneathCase{"OUT", "EXDEV"}, BeneathCase{"SUB/ESCAPE", "EXDEV"},
                                         BeneathCase{"ABSIN", "EXDEV"}, BeneathCase{"LOOP", "ELOOP"},
                                         BeneathCase{"DANGLING", "ENOENT"}, BeneathCase{"file.txt/x", "ENOTDIR"}));

// A host process swaps a folder for a link to an outside folder that holds a file of
// the same name, again and again, while the file is opened and read.
TEST(BeneathRace, ASwappedInLinkIsNeverFollowed) {
  constexpr int OPENS = 20000;
  TempFolder host;
  host.add_file("d/SONGS/SONG.MDX", "inside");
  host.add_file("outside/SONGS/SONG.MDX", "OUTSIDE");
  // The target is relative to the folder holding the link, and both swapped names are in d, so it
  // resolves alike under either name.
  host.add_symlink("d/.swap", "../outside/SONGS");
  Fd folder(open((host / "d").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string songs = (host / "d/SONGS").string(), link = (host / "d/.swap").string();
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    // RENAME_EXCHANGE trades the two names in one step, so SONGS exists at every moment, as the
    // real folder or as the link.
    while (!done)
      if (renameat2(AT_FDCWD, songs.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) {
        ADD_FAILURE() << "renameat2: " << std::strerror(errno);
        return;
      }
  });
  for (const Resolver& resolver : RESOLVERS) {
    int outside = 0;
    for (int n = 0; n < OPENS; ++n) {
      Fd fd = resolver.open(folder.get(), "SONGS/SONG.MDX", O_RDONLY);
      // A refused open is a right answer while the link is in place, so just the opens that
      // succeed are checked for contents.
      if (fd && what_opened(fd, 0) != "inside") ++outside;
    }
    EXPECT_EQ(outside, 0) << resolver.name;
  }
  // The swapper loops until it sees this flag, so it must be set before the join, or the join
  // would wait forever.
  done = true;
  swapper.join();
}

}  // namespace
}  // namespace machine::dos::test
