// Host names that do not fit 8.3 reach DOS by their aliases: listed, opened, changed
// into, the same on every machine; a folder DOS cannot show whole is told of once.
#include <sstream>

#include "dos_fixture.h"

namespace machine::dos::test {
namespace {

class Aliases : public testing::Test {
 protected:
  Aliases() {
    folder.add_file("Castle in the sky.mdx", "castle");
    // Differs from the next name only in case, so the host's file system must tell the two apart.
    // SONG.MDX fits 8.3 and keeps its name; this one has to take an alias.
    folder.add_file("song.mdx", "lower");
    folder.add_file("SONG.MDX", "upper");
    folder.add_file("Café olé.mdx", "cafe");
    folder.add_file("two.dots.mdx", "dots");
    folder.add_folder("My Songs");
    folder.add_file("My Songs/Rain on me.mdx", "rain");
  }

  // Each call builds a new Machine over the same folder, so equal listings cannot come from
  // aliases remembered by an earlier machine.
  std::vector<Found> listing() {
    Machine m(config_with({{'A', folder.str()}}));
    std::vector<Found> found;
    run(m, [&] { found = find_all("*.*", 0x10); });
    return found;
  }

  TempFolder folder;
};

// The contents of the file DOS opens as `name`, or the DOS error.
std::string contents(const char* name) {
  uint16_t handle = 0;
  if (uint16_t error = rd::open(name, 0, handle)) return "error " + std::to_string(error);
  // Reads at most 32 bytes, first into the program's memory and then out to the host; the length
  // read, not a terminator, sets the end of the string.
  char text[32] = {};
  uint16_t got = 0;
  rd::read(handle, data_at(0x4000), sizeof text, got);
  runtime::copy_out(text, data_at(0x4000), got);
  rd::close(handle);
  return std::string(text, got);
}

TEST_F(Aliases, EveryEntryIsListedAndOpensByItsAlias) {
  // An alias keeps up to six usable characters before ~1: spaces, inner dots and the accented
  // letters drop out, so "Café olé" becomes CAFOL~1 and "two.dots" TWODOT~1.
  EXPECT_EQ(listing(), (std::vector<Found>{{"CASTLE~1.MDX", 0},
                                           {"SONG~1.MDX", 0},
                                           {"SONG.MDX", 0},
                                           {"CAFOL~1.MDX", 0},
                                           {"TWODOT~1.MDX", 0},
                                           {"MYSONG~1", 0x10}}));
  Machine m(config_with({{'A', folder.str()}}));
  run(m, [&] {
    EXPECT_EQ(contents("castle~1.mdx"), "castle");
    EXPECT_EQ(contents("SONG.MDX"), "upper");
    EXPECT_EQ(contents("SONG~1.MDX"), "lower");
    EXPECT_EQ(contents("CAFOL~1.MDX"), "cafe");
    EXPECT_EQ(contents("TWODOT~1.MDX"), "dots");
    EXPECT_EQ(contents("MYSONG~1\\RAINON~1.MDX"), "rain");
    EXPECT_EQ(rd::chdir("MYSONG~1"), 0);
    EXPECT_EQ(cwd(0), "MYSONG~1");
    // A subfolder's listing starts with the two dot entries, which the root's listing above does
    // not have.
    EXPECT_EQ(names(find_all("*.*", 0x10)), (std::vector<std::string>{".", "..", "RAINON~1.MDX"}));
    EXPECT_EQ(contents("RAINON~1.MDX"), "rain");
  });
}

TEST_F(Aliases, StayTheSameOnAnotherMachineAndWhenAnUnrelatedFileComes) {
  std::vector<Found> first = listing();
  EXPECT_EQ(listing(), first);
  folder.add_file("A newer song.mdx");
  folder.add_file("Zebra.mdx");
  std::vector<Found> later = listing();
  ASSERT_EQ(later.size(), first.size() + 2);
  // The new files come after all the earlier entries, even "A newer song.mdx", which would be
  // first by name.
  EXPECT_EQ(std::vector<Found>(later.begin(), later.begin() + long(first.size())), first);
  EXPECT_EQ(later.back(), (Found{"ZEBRA.MDX", 0}));
}

TEST(FolderNotes, AFolderWithMoreThanAListTakesOrNamesDosCannotShowIsToldOfOnce) {
  TempFolder folder;
  // These 1026 files and the folder ODD make the 1027 entries of the note.
  for (int i = 0; i < 1026; ++i) folder.add_file(std::to_string(i) + ".MDX");
  folder.add_folder("ODD");
  // The byte FFh is never valid in UTF-8; the file is left out of the listing and counted in the
  // folder's note.
  folder.add_file("ODD/\xFF.mdx");
  folder.add_file("ODD/FINE.MDX");
  std::ostringstream notes;
  Machine m(config_with({{'A', folder.str()}}));
  m.set_notes(notes);
  run(m, [&] {
    // The second round repeats both listings, yet each note must appear once. The long folder is
    // still listed whole: the note does not cut it to 1025.
    for (int again = 0; again < 2; ++again) {
      EXPECT_EQ(find_all("*.*", 0x10).size(), 1027u);
      EXPECT_EQ(names(find_all("ODD\\*.*", 0)), (std::vector<std::string>{"FINE.MDX"}));
    }
  });
  EXPECT_EQ(notes.str(), "hervo: " + folder.str() + ": 1027 entries, more than the 1025 a file list takes\n" +
                             "hervo: " + folder.str() + "/ODD: 1 name DOS cannot show\n");
}

}  // namespace
}  // namespace machine::dos::test
