// A big folder read anew: its names come from the host in several blocks and are looked
// at on a few threads as they come, and what DOS makes of them is what a plain read of
// the same folder, one name after another, makes of it, however many threads could be
// had; a folder changed while it is read still shows every entry that stayed, once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "machine/dos/beneath.h"
#include "machine/dos/folder_read.h"
#include "machine/dos/names.h"
#include "support/temp_folder.h"

namespace machine::dos::test {
namespace {

namespace fs = std::filesystem;

// Far more names than the host gives in one block of a read, and than a folder needs
// to be looked at on threads.
constexpr int NAMES = 3000;

Fd open_folder(const fs::path& path) { return Fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

FolderStamp stamp_of_folder(int folder) {
  struct stat st {};
  EXPECT_EQ(fstat(folder, &st), 0);
  return stamp_of(st);
}

// The listing as the folder's names make it one by one: each name read, its DOS name
// given among all of them, its facts taken, the entries put in directory order.
FolderListing plain_listing(int folder) {
  std::vector<std::string> hosts;
  DIR* dir = fdopendir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  while (const dirent* entry = readdir(dir)) hosts.emplace_back(entry->d_name);
  closedir(dir);
  FolderListing listing;
  listing.stamp = stamp_of_folder(folder);
  listing.names_read = hosts.size();
  FolderNames names = folder_names(hosts);
  listing.unshown = names.unshown;
  for (HostName& name : names.names) {
    ListedEntry entry;
    entry.fcb = *to_fcb(name.dos, false);
    entry.dos = name.dos;
    entry.host = name.host;
    entry.facts = stat_entry(folder, entry.host.c_str(), entry.link, entry.changeable);
    if (entry.changeable) listing.changeable.push_back(uint32_t(listing.entries.size()));
    listing.entries.push_back(std::move(entry));
  }
  listing.sort();
  return listing;
}

void expect_same(const FolderListing& got, const FolderListing& expected) {
  EXPECT_EQ(got.stamp, expected.stamp);
  EXPECT_EQ(got.names_read, expected.names_read);
  EXPECT_EQ(got.unshown, expected.unshown);
  EXPECT_EQ(got.order, expected.order);
  EXPECT_EQ(got.changeable, expected.changeable);
  ASSERT_EQ(got.entries.size(), expected.entries.size());
  for (size_t i = 0; i < got.entries.size(); ++i) {
    const ListedEntry& a = got.entries[i];
    const ListedEntry& b = expected.entries[i];
    EXPECT_EQ(a.dos, b.dos) << b.host;
    EXPECT_EQ(a.host, b.host) << b.dos;
    EXPECT_EQ(a.fcb, b.fcb) << b.host;
    EXPECT_EQ(a.link, b.link) << b.host;
    EXPECT_EQ(a.changeable, b.changeable) << b.host;
    EXPECT_EQ(a.facts, b.facts) << b.host;
  }
}

// Names of every kind DOS tells apart: fitting, long (many of one alias base, so that
// the numbers pass 9), twins in case, a name that looks like an alias, hidden, one with
// nothing to show; files, folders, a link, a file with a second link, a FIFO; times
// shared by several entries, times of their own, times before and after DOS's dates.
class BigFolder : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < NAMES; ++i) {
      char name[64];
      if (i % 3 == 0)
        std::snprintf(name, sizeof name, "a long song name %d.mdx", i);
      else if (i % 3 == 1)
        std::snprintf(name, sizeof name, "S%d.MDX", i);
      else
        std::snprintf(name, sizeof name, "track %d take %d.mdx", i % 40, i);
      folder_.add_file(name, "x", i % 7 == 0 ? std::optional<int64_t>(hervo::test::TempFolder::FIRST_MTIME_S)
                                             : std::nullopt);
    }
    for (const char* name : {"song.mdx", "SONG.MDX", "Song.mdx", "ALONGS~1.MDX", ".hidden", "\xFF.mdx"})
      folder_.add_file(name);
    // Times DOS cannot show, held at the ends of its dates.
    folder_.add_file("OLD.MDX", "", -1);
    folder_.add_file("FUTURE.MDX", "", int64_t{7'258'118'400});  // 2200
    folder_.add_folder("Folder name");
    folder_.add_folder("SUB");
    folder_.add_symlink("link to song", "SONG.MDX");
    fs::create_hard_link(folder_ / "SONG.MDX", folder_ / "second link.mdx");
    ASSERT_EQ(mkfifo((folder_ / "PIPE").c_str(), 0600), 0);
  }

  hervo::test::TempFolder folder_;
};

TEST_F(BigFolder, ReadInBlocksOnAnyNumberOfThreadsItListsWhatAPlainReadDoes) {
  Fd folder = open_folder(folder_.path());
  FolderListing expected = plain_listing(folder.get());
  ASSERT_GT(expected.entries.size(), size_t(NAMES));
  // No thread besides the reading one: as when none can be had.
  for (size_t threads : {size_t(0), size_t(1), size_t(8)}) {
    SCOPED_TRACE(threads);
    ReadProgress progress;
    FolderListing got = read_listing(folder.get(), expected.stamp, progress, threads);
    expect_same(got, expected);
    EXPECT_TRUE(progress.now().all_read);
    EXPECT_EQ(progress.now().names, expected.names_read);
  }
}

TEST_F(BigFolder, ItsProgressCanBeWaitedForUntilEveryNameIsRead) {
  Fd folder = open_folder(folder_.path());
  ReadProgress progress;
  std::thread reader([&] { read_listing(folder.get(), stamp_of_folder(folder.get()), progress, 4); });
  std::vector<size_t> seen;
  for (ReadState now = progress.now(); !now.all_read; now = progress.now()) {
    seen.push_back(now.names);
    progress.wait_past(now);
  }
  reader.join();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(progress.now().names, size_t(NAMES) + 15);  // with ".", ".."
}

TEST_F(BigFolder, ChangedWhileItIsReadItShowsEveryEntryThatStaysOnce) {
  Fd folder = open_folder(folder_.path());
  std::set<std::string> staying;
  for (const ListedEntry& entry : plain_listing(folder.get()).entries) staying.insert(entry.host);
  std::atomic<bool> reading{true};
  std::thread changer([&] {
    for (int i = 0; reading; ++i) {
      char file[64];
      std::snprintf(file, sizeof file, "coming and going %d.mdx", i % 200);
      fs::path name = folder_ / file;
      if (i % 400 < 200)
        close(open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      else
        unlink(name.c_str());
    }
  });
  for (int read = 0; read < 20; ++read) {
    ReadProgress progress;
    FolderListing got = read_listing(folder.get(), stamp_of_folder(folder.get()), progress, 4);
    std::set<std::string> dos;
    size_t stayed = 0;
    for (const ListedEntry& entry : got.entries) {
      EXPECT_TRUE(dos.insert(entry.dos).second) << entry.dos;
      stayed += staying.count(entry.host);
    }
    EXPECT_EQ(stayed, staying.size());
    for (uint32_t index : got.order) EXPECT_TRUE(got.entries.at(index).facts);
  }
  reading = false;
  changer.join();
}

}  // namespace
}  // namespace machine::dos::test
