// Drives and directories: the current drive and each drive's current directory, drives
// without a disk, and paths that try to leave their drive's folder.
#include "dos_fixture.h"
#include "machine/pc98/text_screen.h"

namespace machine::dos::test {
namespace {

// Each test gets a fresh host folder in which "a" and "b" become drives A and B, while C is the
// drive without a disk. The "outside" entries lie beside those two folders, so a path that escapes
// its drive finds something real and the test notices. Tests change host and config first and then
// build the Machine, which reads the config when constructed.
class Paths : public testing::Test {
 protected:
  Paths() {
    host.add_file("outside.txt", "secret");
    host.add_folder("outside_dir");
    host.add_file("outside_dir/x.txt");
    host.add_folder("a/SUB/DEEP");
    host.add_file("a/SUB/DEEP/in.txt", "in");
    host.add_file("a/file.txt");
    host.add_folder("b/X");
    // A relative target counts from the folder that holds the link, so from a/ this reaches
    // outside_dir beside it.
    host.add_symlink("a/LINKOUT", "../outside_dir");
    host.add_symlink("a/FILEOUT.TXT", "../outside.txt");
    host.add_symlink("a/ABSOUT", host / "outside_dir");
    host.add_symlink("a/LINKIN", "SUB");
    host.add_symlink("a/FILEIN.TXT", "SUB/DEEP/in.txt");
    // Two levels up from a/SUB/DEEP is a/ itself, the drive's root, so this link climbs but never
    // leaves the drive.
    host.add_symlink("a/SUB/DEEP/UP", "../..");
    host.add_symlink("a/DANGLING", "nowhere");
    config = config_with({{'A', (host / "a").string()}, {'B', (host / "b").string()}, {'C', ""}});
  }

  TempFolder host;
  MachineConfig config;
};

TEST_F(Paths, EachDriveKeepsItsOwnCurrentDirectory) {
  Machine m(config);
  run(m, [&] {
    EXPECT_EQ(rd::current_drive(), 0);
    // cwd() counts drives as DOS does here, 0 for the current one, 1 for A and 2 for B, while
    // current_drive() and select_drive() start with A as 0.
    EXPECT_EQ(cwd(0), "");
    EXPECT_EQ(rd::chdir("sub\\deep"), 0);
    EXPECT_EQ(cwd(0), "SUB\\DEEP");
    // A drive letter in the path changes that drive's directory only; the current drive stays A.
    EXPECT_EQ(rd::chdir("B:\\x"), 0);
    EXPECT_EQ(rd::current_drive(), 0);
    EXPECT_EQ(cwd(2), "X");
    EXPECT_EQ(cwd(1), "SUB\\DEEP");
    rd::select_drive(1);
    EXPECT_EQ(cwd(0), "X");
    EXPECT_EQ(rd::chdir("\\"), 0);
    EXPECT_EQ(cwd(0), "");
    EXPECT_EQ(cwd(1), "SUB\\DEEP");
    // With B current, ".." after "A:" starts from A's own directory, so SUB\DEEP becomes SUB.
    EXPECT_EQ(rd::chdir("A:.."), 0);
    EXPECT_EQ(cwd(1), "SUB");
  });
  nlohmann::json state = m.dos().state_json();
  EXPECT_EQ(state["drive"], "B:");
  EXPECT_EQ(state["cwd"], (nlohmann::json{{"A:", "A:\\SUB"}, {"B:", "B:\\"}, {"C:", "C:\\"}}));
}

TEST_F(Paths, ChangeDirectoryFailsWithDosErrors) {
  Machine m(config);
  run(m, [&] {
    EXPECT_EQ(rd::chdir("NOPE"), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::chdir("FILE.TXT"), rd::ERROR_PATH_NOT_FOUND);
    // S* would match SUB, but a wildcard is not accepted as a directory name.
    EXPECT_EQ(rd::chdir("S*"), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::chdir("D:\\"), rd::ERROR_INVALID_DRIVE);
    // Drive 4 is D, which is not mapped; the helper gives the failure back as text, and 15 is the
    // DOS code for an invalid drive.
    EXPECT_EQ(cwd(4), "error 15");
    EXPECT_EQ(cwd(0), "");
  });
}

TEST_F(Paths, SelectingADriveThatIsNotThereLeavesTheDriveUnchanged) {
  Machine m(config);
  run(m, [&] {
    rd::select_drive(1);
    // The call returns the same count of 26 whether or not the drive exists, so a program learns
    // of the failure only by asking for the current drive afterwards.
    EXPECT_EQ(rd::select_drive(3), 26);
    EXPECT_EQ(rd::current_drive(), 1);
    rd::select_drive(200);
    EXPECT_EQ(rd::current_drive(), 1);
    // A drive without a disk is there: selecting it and asking its directory need no disk.
    rd::select_drive(2);
    EXPECT_EQ(rd::current_drive(), 2);
    EXPECT_EQ(cwd(0), "");
  });
}

TEST_F(Paths, DotDotAtTheRootStaysAtTheRoot) {
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    EXPECT_EQ(rd::chdir("SUB\\DEEP"), 0);
    // Two of the four steps reach the root from SUB\DEEP and the other two have no effect, without
    // an error.
    EXPECT_EQ(rd::chdir("..\\..\\..\\.."), 0);
    EXPECT_EQ(cwd(0), "");
    // The path shrinks to \OUTSIDE.TXT. The root exists and only the name is missing, hence "file
    // not found"; in the next line a folder is missing, hence "path not found".
    EXPECT_EQ(rd::open("..\\..\\OUTSIDE.TXT", 0, handle), rd::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(rd::open("\\..\\OUTSIDE_DIR\\X.TXT", 0, handle), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::chdir("..\\OUTSIDE_DIR"), rd::ERROR_PATH_NOT_FOUND);
    // A link comes where the time of what it points at puts it.
    EXPECT_EQ(names(find_all("..\\..\\*.*", 0x16)), (std::vector<std::string>{"LINKIN", "SUB", "FILEIN.TXT", "FILE.TXT"}));
  });
}

TEST_F(Paths, SymbolicLinksLeadingOutsideAreInvisible) {
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    EXPECT_EQ(rd::chdir("LINKOUT"), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::chdir("ABSOUT"), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::open("FILEOUT.TXT", 0, handle), rd::ERROR_FILE_NOT_FOUND);
    // A link to nothing gives the same error as a link that leads outside, so a program cannot
    // tell them apart.
    EXPECT_EQ(rd::open("DANGLING", 0, handle), rd::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(rd::open("LINKOUT\\X.TXT", 0, handle), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::find_first("ABSOUT\\*.*", 0x10), rd::ERROR_PATH_NOT_FOUND);
    // Links that stay inside are what they point at.
    EXPECT_EQ(rd::open("FILEIN.TXT", 0, handle), 0);
    EXPECT_EQ(rd::chdir("LINKIN\\DEEP\\UP"), 0);
    // The directory keeps the names the program went through, not the place the links lead to.
    EXPECT_EQ(cwd(0), "LINKIN\\DEEP\\UP");
    // UP leads to the drive's root, so the root's entries appear, but with "." and ".." because
    // the DOS path is three folders deep.
    EXPECT_EQ(names(find_all("*.*", 0x10)),
              (std::vector<std::string>{".", "..", "LINKIN", "SUB", "FILEIN.TXT", "FILE.TXT"}));
  });
}

// The link names its target through the folders above the drive's, which DOS does
// not look at.
TEST_F(Paths, AnAbsoluteLinkIsNotFollowedEvenWhereItLeadsIntoTheDrive) {
  // Both targets exist inside drive A, so only the absolute form of the links can make the calls
  // below fail.
  host.add_symlink("a/ABSIN", host / "a/SUB");
  host.add_symlink("a/ABSIN.TXT", host / "a/file.txt");
  Machine m(config);
  run(m, [&] {
    uint16_t handle = 0;
    EXPECT_EQ(rd::chdir("ABSIN"), rd::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(rd::open("ABSIN.TXT", 0, handle), rd::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(names(find_all("ABSIN*.*", 0x10)), std::vector<std::string>{});
  });
}

TEST_F(Paths, ADriveKeepsItsFolderWhenTheHostMovesItAway) {
  Machine m(config);
  // The Machine already exists here and holds on to the folder itself, not its path. A new "a"
  // then appears at the old path, and its OTHER.TXT must not show up on the drive.
  std::filesystem::rename(host / "a", host / "moved");
  host.add_file("a/OTHER.TXT");
  run(m, [&] {
    uint16_t handle = 0;
    EXPECT_EQ(rd::open("A:\\SUB\\DEEP\\IN.TXT", 0, handle), 0);
    EXPECT_EQ(rd::open("A:\\OTHER.TXT", 0, handle), rd::ERROR_FILE_NOT_FOUND);
  });
}

TEST_F(Paths, ADriveGivenThroughALinkIsItsTarget) {
  host.add_symlink("alink", "a");
  // Only links met below a drive's folder are restricted; the configured folder may itself be
  // reached through one.
  config.drives = {{'A', (host / "alink").string()}};
  Machine m(config);
  run(m, [&] { EXPECT_EQ(names(find_all("SUB\\DEEP\\*.TXT", 0)), (std::vector<std::string>{"IN.TXT"})); });
}

TEST_F(Paths, StartSetsTheCurrentDriveAndDirectory) {
  config.start = "b:\\x";
  Machine m(config);
  run(m, [&] {
    EXPECT_EQ(rd::current_drive(), 1);
    EXPECT_EQ(cwd(0), "X");
    EXPECT_EQ(cwd(1), "");
  });
  config.start = "";
  // Without A the lowest mapped letter is B, so the program starts on drive 1.
  config.drives.erase('A');
  Machine first_mapped(config);
  run(first_mapped, [&] { EXPECT_EQ(rd::current_drive(), 1); });
}

TEST_F(Paths, TheConfigurationWritesJapaneseNamesInUtf8) {
  host.add_folder("a/曲");
  host.add_file("a/曲/歌.mdx");
  config.start = "A:\\曲";
  config.attribs = {{"A:\\曲\\歌.MDX", "H"}};
  Machine m(config);
  run(m, [&] {
    // Programs see Shift-JIS, in which this name is the two bytes 8B C8; the state below gives it
    // back in UTF-8.
    EXPECT_EQ(cwd(0), "\x8B\xC8");
    // The "H" from the config comes back as attribute 02h, and the search asks for 02h because
    // hidden files are otherwise left out.
    EXPECT_EQ(find_all("*.*", 0x02), (std::vector<Found>{{"\x89\xCC.MDX", 0x02}}));
  });
  EXPECT_EQ(m.dos().state_json()["cwd"]["A:"], "A:\\曲");
}

struct BadConfigCase {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing; they get the
  // fixture's config and folder as arguments.
  void (*change)(MachineConfig&, const TempFolder&);
};

void PrintTo(const BadConfigCase& c, std::ostream* os) { *os << c.name; }

class BadConfig : public Paths, public testing::WithParamInterface<BadConfigCase> {};

TEST_P(BadConfig, IsAConfigError) {
  GetParam().change(config, host);
  // The config is valid before the change, and the constructor itself must throw, before a program
  // can run.
  EXPECT_THROW(Machine m(config), ConfigError);
}

// Each case spoils one setting. The start time counts hundredths of a second: a day has 24 x 3600
// x 100 = 8,640,000, so that value is the first one out of range and 8,639,999 the last good one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfig,
    testing::Values(
        BadConfigCase{"missing folder", [](MachineConfig& c, const TempFolder& h) { c.drives['D'] = (h / "nope").string(); }},
        BadConfigCase{"file as folder",
                      [](MachineConfig& c, const TempFolder& h) { c.drives['D'] = (h / "outside.txt").string(); }},
        BadConfigCase{"drive letter", [](MachineConfig& c, const TempFolder&) { c.drives['1'] = ""; }},
        BadConfigCase{"start on no drive", [](MachineConfig& c, const TempFolder&) { c.start = "Q:\\"; }},
        BadConfigCase{"start without drive", [](MachineConfig& c, const TempFolder&) { c.start = "\\SUB"; }},
        BadConfigCase{"start folder missing", [](MachineConfig& c, const TempFolder&) { c.start = "A:\\NOPE"; }},
        BadConfigCase{"start on a file", [](MachineConfig& c, const TempFolder&) { c.start = "A:\\FILE.TXT"; }},
        BadConfigCase{"start below no disk", [](MachineConfig& c, const TempFolder&) { c.start = "C:\\X"; }},
        BadConfigCase{"attrib missing", [](MachineConfig& c, const TempFolder&) { c.attribs = {{"A:\\NOPE", "H"}}; }},
        BadConfigCase{"attrib letter", [](MachineConfig& c, const TempFolder&) { c.attribs = {{"A:\\FILE.TXT", "X"}}; }},
        BadConfigCase{"env name", [](MachineConfig& c, const TempFolder&) { c.env = {{"A=B", "1"}}; }},
        BadConfigCase{"env value", [](MachineConfig& c, const TempFolder&) { c.env = {{"MXP", "A:\\😀"}}; }},
        BadConfigCase{"start time", [](MachineConfig& c, const TempFolder&) { c.start_time_cs = 8'640'000; }}));

// INT 24h for a drive without a disk: AH bit 7 clear, AL the drive, DI "not ready".
class NotReady : public Paths {
 protected:
  // The counter covers all calls of the handler, but ax and di hold only what the last call
  // brought.
  struct Seen {
    int calls = 0;
    uint16_t ax = 0, di = 0;
  };

  // Runs `call` with a critical-error handler that answers `answer`.
  Seen with_handler(Machine& m, uint8_t answer, const std::function<void()>& call) {
    Seen seen;
    run(m, [&] {
      // The handler is installed inside the run because it is the program that sets its vector. It
      // writes to `seen` by reference, so the counts survive even when the answer ends the program
      // before `call` returns.
      FarPtr handler = runtime::install_handler([&](Regs& r) {
        ++seen.calls;
        seen.ax = r.ax;
        seen.di = r.di;
        r.set_al(answer);
      });
      rd::set_vector(0x24, handler);
      call();
    });
    return seen;
  }
};

TEST_F(NotReady, CallsTheVectorAndTheCallFails) {
  Machine m(config);
  std::vector<uint16_t> errors;
  Seen seen = with_handler(m, rd::CRITICAL_FAIL, [&] {
    uint16_t handle = 0;
    errors.push_back(rd::chdir("C:\\"));
    errors.push_back(rd::find_first("C:*.*", 0x10));
    errors.push_back(rd::open("C:\\A.MDX", 0, handle));
    // Selecting C raises no critical error; the search after it, which names no drive, does.
    rd::select_drive(2);
    errors.push_back(rd::find_first("*.*", 0x10));
  });
  EXPECT_EQ(errors, std::vector<uint16_t>(4, rd::ERROR_FAIL_ON_INT24));
  EXPECT_EQ(seen.calls, 4);
  // The mask keeps bit 7 of AH and all of AL: the bit must be clear, and 2 is drive C counted from
  // A as 0.
  EXPECT_EQ(seen.ax & 0x80FF, 0x0002);
  EXPECT_EQ(seen.ax & 0x0800, 0x0800) << "fail allowed";
  EXPECT_EQ(seen.di, rd::CRITICAL_DRIVE_NOT_READY);
}

TEST_F(NotReady, RetryAsksAFewTimesThenTheCallFails) {
  Machine m(config);
  uint16_t error = 0;
  Seen seen = with_handler(m, rd::CRITICAL_RETRY, [&] { error = rd::chdir("C:\\"); });
  EXPECT_EQ(error, rd::ERROR_FAIL_ON_INT24);
  // The bounds leave the exact number of retries open: more than one call shows the retry, fewer
  // than ten that it gives up.
  EXPECT_GT(seen.calls, 1);
  EXPECT_LT(seen.calls, 10);
}

TEST_F(NotReady, IgnoreIsNotAllowedAndFails) {
  Machine m(config);
  uint16_t error = 0;
  with_handler(m, rd::CRITICAL_IGNORE, [&] { error = rd::chdir("C:\\"); });
  EXPECT_EQ(error, rd::ERROR_FAIL_ON_INT24);
}

TEST_F(NotReady, AbortEndsTheProgram) {
  Machine m(config);
  bool after = false;
  with_handler(m, rd::CRITICAL_ABORT, [&] {
    // This call does not return when the handler answers abort, so the next line must not run.
    rd::chdir("C:\\");
    after = true;
  });
  EXPECT_FALSE(after);
}

TEST_F(NotReady, AHandlerThatTouchesTheDriveAgainIsNotCalledAgain) {
  Machine m(config);
  int calls = 0;
  uint16_t inner = 0, outer = 0;
  run(m, [&] {
    rd::set_vector(0x24, runtime::install_handler([&](Regs& r) {
      ++calls;
      // The inner call fails at once with the same error. If it called the handler again, the two
      // would recurse without end.
      inner = rd::chdir("C:\\");
      r.set_al(rd::CRITICAL_FAIL);
    }));
    outer = rd::chdir("C:\\");
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(inner, rd::ERROR_FAIL_ON_INT24);
  EXPECT_EQ(outer, rd::ERROR_FAIL_ON_INT24);
}

TEST_F(NotReady, WithoutAHandlerOfItsOwnTheCallFailsWithAMessage) {
  Machine m(config);
  run(m, [&] { EXPECT_EQ(rd::chdir("C:\\"), rd::ERROR_FAIL_ON_INT24); });
  // The built-in handler writes its message to the text screen, here on the top row.
  EXPECT_EQ(m.text().row_text(0), "Not ready reading drive C");
}

}  // namespace
}  // namespace machine::dos::test
