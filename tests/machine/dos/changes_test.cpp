// A folder that DOS has listed and kept, changed by the host afterwards: the next
// search sees it as a machine that never saw it before sees it, however the change
// leaves the folder's own times (the host's tools put them back, a change can come
// within the same tick of the clock) and wherever it was made (in the folder, in a
// file it holds, through another link to a file, behind a symbolic link).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "dos_fixture.h"
#include "machine/dos/listing.h"

namespace machine::dos::test {
namespace {

namespace fs = std::filesystem;

struct Seen {
  std::string name;
  uint8_t attrib;
  uint16_t time, date;
  uint32_t size;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << s.name << " attrib " << int(s.attrib) << " " << s.date << "/" << s.time << " size " << s.size;
}

// Everything a search of `pattern` shows, in its order.
std::vector<Seen> search(const char* pattern) {
  std::vector<Seen> seen;
  FarPtr dta = data_at(0x3000);
  rd::set_dta(dta);
  for (uint16_t error = rd::find_first(pattern, rd::ATTR_DIRECTORY | rd::ATTR_READ_ONLY); error == 0;
       error = rd::find_next()) {
    rd::FindResult r = rd::read_find_result(dta);
    seen.push_back({r.name, r.attrib, r.time, r.date, r.size});
  }
  return seen;
}

void write_file(const fs::path& path, std::string_view contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
}

// The folder's modification time as it was: a change that leaves it so.
struct KeptTime {
  TempFolder& folder;
  std::string relative;
  struct stat before {};
  KeptTime(TempFolder& f, std::string r) : folder(f), relative(std::move(r)) { stat((folder / relative).c_str(), &before); }
  ~KeptTime() {
    timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, (folder / relative).c_str(), times, 0);
  }
};

struct ChangeCase {
  const char* name;
  const char* pattern;
  std::function<void(TempFolder&)> change;
};

std::ostream& operator<<(std::ostream& out, const ChangeCase& c) { return out << c.name; }

// The folder of each case, made for the whole suite and left for longer than a file
// system's clock tick, so that DOS keeps the listing it reads first (a folder changed
// just before it is read is read again at every look).
class FolderChanges : public ::testing::TestWithParam<ChangeCase> {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite() { folders().clear(); }
  static std::map<std::string, std::unique_ptr<TempFolder>>& folders() {
    static std::map<std::string, std::unique_ptr<TempFolder>> made;
    return made;
  }
};

void make_fixture(TempFolder& folder) {
  folder.add_file("FIRST.MDX", "one");
  folder.add_file("SECOND.MDX", "two");
  folder.add_file("a long song name.mdx", "long");
  folder.add_file("SUB/INNER.MDX", "inner");
  folder.add_file("SUB/BEHIND.MDX", "behind");
  folder.add_file("SHARED.MDX", "shared");
  folder.add_symlink("LINK.MDX", "SUB/BEHIND.MDX");
  fs::create_hard_link(folder / "SHARED.MDX", folder / "SUB/TWIN.MDX");
}

TEST_P(FolderChanges, AreSeenByTheNextSearch) {
  TempFolder& folder = *folders().at(GetParam().name);
  Machine m(config_with({{'A', folder.str()}}));
  std::vector<Seen> before, after;
  run(m, [&] {
    before = search(GetParam().pattern);
    GetParam().change(folder);
    after = search(GetParam().pattern);
  });
  std::vector<Seen> fresh;
  Machine never_saw_it(config_with({{'A', folder.str()}}));
  run(never_saw_it, [&] { fresh = search(GetParam().pattern); });
  EXPECT_NE(before, fresh) << "the change must show in a listing";
  EXPECT_EQ(after, fresh);
}

const std::vector<ChangeCase>& change_cases() {
  static const std::vector<ChangeCase> cases{
        ChangeCase{"FileAddedFolderTimeKept", "*.*", [](TempFolder& f) { f.add_file("THIRD.MDX", "three"); }},
        ChangeCase{"FileRemovedFolderTimeKept", "*.*",
                   [](TempFolder& f) {
                     KeptTime kept(f, ".");
                     fs::remove(f / "FIRST.MDX");
                   }},
        ChangeCase{"FileRenamedToALongNameFolderTimeKept", "*.*",
                   [](TempFolder& f) {
                     KeptTime kept(f, ".");
                     fs::rename(f / "FIRST.MDX", f / "first of all.mdx");
                   }},
        ChangeCase{"FileWrittenLongerItsTimeKept", "*.*",
                   [](TempFolder& f) {
                     KeptTime kept(f, "FIRST.MDX");
                     write_file(f / "FIRST.MDX", "one and more");
                   }},
        ChangeCase{"FileTimeChangedMovesItInTheOrder", "*.*", [](TempFolder& f) { f.set_mtime("FIRST.MDX", 2'000'000'000); }},
        ChangeCase{"FileMadeReadOnly", "*.*", [](TempFolder& f) { f.make_read_only("FIRST.MDX"); }},
        ChangeCase{"SubfolderTimeMovedByWhatItHolds", "*.*",
                   [](TempFolder& f) { write_file(f / "SUB/NEW.MDX", "new"); }},
        ChangeCase{"FileWrittenThroughALinkInAnotherFolder", "SUB\\*.*",
                   [](TempFolder& f) {
                     KeptTime kept(f, "SHARED.MDX");
                     write_file(f / "SHARED.MDX", "shared, longer");
                   }},
        ChangeCase{"FileBehindASymbolicLinkWritten", "*.*",
                   [](TempFolder& f) {
                     KeptTime kept(f, "SUB/BEHIND.MDX");
                     write_file(f / "SUB/BEHIND.MDX", "behind, longer");
                   }}};
  return cases;
}

void FolderChanges::SetUpTestSuite() {
  for (const ChangeCase& c : change_cases()) {
    auto folder = std::make_unique<TempFolder>();
    make_fixture(*folder);
    folders()[c.name] = std::move(folder);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
}

INSTANTIATE_TEST_SUITE_P(Host, FolderChanges, ::testing::ValuesIn(change_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A search keeps what it found when the folder changes under it, as it did when it
// began: the entries still to come are those of the listing it began on.
TEST(FolderChange, LeavesASearchGoingOnAsItBegan) {
  TempFolder folder;
  folder.add_file("FIRST.MDX", "one");
  folder.add_file("SECOND.MDX", "two");
  Machine m(config_with({{'A', folder.str()}}));
  run(m, [&] {
    FarPtr dta = data_at(0x3400);
    rd::set_dta(dta);
    ASSERT_EQ(rd::find_first("*.MDX", 0), 0);
    fs::remove(folder / "SECOND.MDX");
    folder.add_file("THIRD.MDX", "three");
    ASSERT_EQ(search("*.MDX").size(), 2u);  // a search of its own in between, on the new listing
    rd::set_dta(dta);
    ASSERT_EQ(rd::find_next(), 0);
    EXPECT_EQ(rd::read_find_result(dta).name, std::string("SECOND.MDX"));
    EXPECT_EQ(rd::find_next(), rd::ERROR_NO_MORE_FILES);
  });
}

// A listing is kept only of a folder whose last change lies further back than the
// coarsest clock tick a file system stamps with: a change within the same tick could
// leave every stamp as it was.
TEST(FolderStamp, IsSettledOnlyWellAfterTheFolderLastChanged) {
  constexpr int64_t S = 1'000'000'000;
  constexpr int64_t READ = 1'700'000'000 * S;
  struct Case {
    int64_t mtime_ns, ctime_ns;
    bool settled;
  };
  for (Case c : {Case{READ - 60 * S, READ - 60 * S, true}, Case{READ - 60 * S, READ - 1 * S, false},
                 Case{READ - 1 * S, READ - 60 * S, false}, Case{READ - 2 * S, READ - 2 * S, false},
                 Case{READ + 5 * S, READ - 60 * S, false}, Case{READ, READ, false}}) {
    FolderStamp stamp;
    stamp.mtime_ns = c.mtime_ns;
    stamp.ctime_ns = c.ctime_ns;
    EXPECT_EQ(stamp_settled(stamp, READ), c.settled) << (READ - c.mtime_ns) / S << " s, " << (READ - c.ctime_ns) / S << " s";
  }
}

}  // namespace
}  // namespace machine::dos::test
