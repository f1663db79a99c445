// A song file in DIR's place: its folder is drive A:, the selector's cursor is brought
// to the song's entry by the keys a person would press and RETURN plays it (a KDD file
// goes on to KMXP); the key script goes on from there. A file the list does not hold is
// refused in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/graphics.h"
#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "host/headless.h"
#include "host/list_keys.h"
#include "host/options.h"
#include "host/scripted_run.h"
#include "host_fixture.h"
#include "machine/core/sha1.h"
#include "support/mdx_builder.h"
#include "support/pdx_builder.h"

namespace host {
namespace {

// ROLL_UP turns to the page of higher indexes and ROLL_DOWN back to the lower ones, as the cases
// below use them.
constexpr uint8_t ROLL_UP = 0x36, ROLL_DOWN = 0x37, LEFT = 0x3B, RIGHT = 0x3C, DOWN = 0x3D;

// All three numbers are list indexes counted from 0; page_start is the first entry of the page on
// show.
struct KeysCase {
  uint16_t page_start, cursor, target;
  std::vector<uint8_t> keys;
};

class KeysToEntry : public testing::TestWithParam<KeysCase> {};

TEST_P(KeysToEntry, TurnThePagesThenGoDownAndAlong) {
  const KeysCase& c = GetParam();
  EXPECT_EQ(keys_to_entry(c.page_start, c.cursor, c.target), c.keys);
}

// A page holds 42 entries in rows of three, so 0 to 7 is two rows down and one along (3 + 3 + 1).
// A page turn puts the cursor on the new page's first entry: from 5, two ROLL_UPs land on 84 with
// no further key. Going back from 90 to 5, two ROLL_DOWNs reach 0, then DOWN gives 3 and two
// RIGHTs give 5.
INSTANTIATE_TEST_SUITE_P(Cases, KeysToEntry,
                         testing::Values(KeysCase{0, 0, 0, {}}, KeysCase{0, 0, 2, {RIGHT, RIGHT}},
                                         KeysCase{0, 0, 7, {DOWN, DOWN, RIGHT}}, KeysCase{0, 0, 43, {ROLL_UP, RIGHT}},
                                         KeysCase{0, 5, 84, {ROLL_UP, ROLL_UP}},
                                         KeysCase{84, 90, 5, {ROLL_DOWN, ROLL_DOWN, DOWN, RIGHT, RIGHT}},
                                         // Elsewhere on the page: entry by entry.
                                         KeysCase{42, 50, 53, {RIGHT, RIGHT, RIGHT}},
                                         KeysCase{42, 50, 48, {LEFT, LEFT}}));

// The note loops without end, so the song is still playing whenever a run stops. The title is part
// of the bytes, which lets a SHA-1 tell songs with different titles apart.
std::string song_bytes(const std::string& title, const std::string& bank = "") {
  test_support::MdxBuilder song;
  song.title(title).sine_voice(1);
  if (!bank.empty()) song.pdx(bank);
  song.track(0).voice(1).loop_point().note(test_support::NOTE_O4_A, 96).loop();
  std::vector<uint8_t> bytes = song.build();
  return std::string(bytes.begin(), bytes.end());
}

std::string sha1_of(const std::string& bytes) {
  return machine::sha1_hex(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The constructor fills a scratch folder with songs, and open() runs the selector on one of them
// inside the test process. That is why the tests can read the global filelist::file_list after the
// run, next to the dump and VRAM files it wrote.
class SongOpen : public ScratchFolder {
 protected:
  SongOpen() {
    // The folder has to come first: add() opens a stream, which creates no directories.
    std::filesystem::create_directory(path("songs"));
    // 45 songs before it by name, so the long-named one is on the second page.
    for (int i = 0; i < 45; ++i) add("songs/A" + std::to_string(100 + i) + ".MDX", song_bytes("filler"));
    add("songs/Castle in the sky.mdx", castle);
    add("songs/SHORT.MDX", short_song);
    // The byte 1Ah ends the words, and the song's name follows without an extension. The length
    // counts it all: 13 letters and spaces, CR LF, 1Ah and 5 for SHORT make 21.
    add("songs/NIGHT.KDD", std::string("Words to show\r\n\x1ASHORT", 21));
    add("songs/DRUMS.PDX", test_support::make_pdx({std::string(40, '\x31')}));
    add("songs/notes.txt", "not a song");
    // The name would pass as a song, so only the file's type can refuse it. Opening a FIFO to read
    // blocks until a writer comes, so a run that tried would hang.
    mkfifo(path("songs/fifo.mdx").c_str(), 0600);
    options.headless = true;
  }

  // The temporary stream closes at the end of the statement, so the file is complete when add()
  // returns.
  void add(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  // hervo --headless SONG with the options and the key script.
  int open(const std::string& song, const std::string& keys = "") {
    ParseResult parsed = parse_options({"--headless", path("songs/" + song), "--keys", keys, "--dump", path("d.json"),
                                     "--vram", path("v.raw")});
    // A refused command line fails the test here with its message, and no run starts.
    if (const auto* early = std::get_if<EarlyExit>(&parsed)) {
      ADD_FAILURE() << early->message;
      return -1;
    }
    HostOptions o = std::get<HostOptions>(parsed);
    // Only the messages of this run are left for the test to check.
    errors.str("");
    return run_headless(o, default_program(), out, errors);
  }

  // The list index of the entry named `dos_name`.
  static int index_of(const std::string& dos_name) {
    // The names compared are the DOS ones, such as CASTLE~1.MDX for a long name; -1 means the list
    // has no such entry.
    for (int i = 0; i < filelist::file_list.count; ++i)
      if (filelist::file_list.entries[i].name == dos_name) return i;
    return -1;
  }

  // These initialisers run before the constructor's body, which writes the same bytes to disk that
  // the tests later hash.
  const std::string castle = song_bytes("Castle in the sky", "DRUMS");
  const std::string short_song = song_bytes("Short");
  HostOptions options;
  std::ostringstream out, errors;
};

TEST_F(SongOpen, ALongNamedSongIsFoundByItsAliasOnALaterPageAndPlayed) {
  EXPECT_EQ(open("Castle in the sky.mdx"), STATUS_STILL_RUNNING);
  EXPECT_EQ(errors.str(), "");
  int castle_index = index_of("CASTLE~1.MDX");
  // This also stops the test if the alias is missing, since index_of() then gives -1.
  ASSERT_GE(castle_index, filelist::PAGE_ENTRIES);
  EXPECT_EQ(filelist::file_list.cursor, castle_index);
  // The integer division rounds down to the page's first entry: with 42 to a page, index 45 gives
  // 42.
  EXPECT_EQ(filelist::file_list.page_start, castle_index / filelist::PAGE_ENTRIES * filelist::PAGE_ENTRIES);
  // And on screen: the cursor box's corner at the song's cell, none at the page's first.
  std::string dots = read("v.raw");
  // The dump has one byte for each dot, row by row, which the offset y * 640 + x below relies on.
  ASSERT_EQ(dots.size(), 640u * 400u);
  auto corner = [&](int index) {
    return int(dots[size_t(filelist::cell_y(uint16_t(index))) * 640 + size_t(filelist::cell_x(uint16_t(index)))]);
  };
  EXPECT_EQ(corner(castle_index), display::COLOUR_GREEN);
  EXPECT_EQ(corner(filelist::file_list.page_start), display::COLOUR_BLACK);
  nlohmann::json dump = read_json("d.json");
  EXPECT_EQ(dump["mxdrv"]["playing"], true);
  EXPECT_EQ(dump["mxdrv"]["loaded"]["sha1"], sha1_of(castle));
  EXPECT_EQ(dump["mxdrv"]["load_count"], 1);
  // The selector sent the song's bank, as on any RETURN.
  EXPECT_EQ(dump["zindo"]["bank_name"], "DRUMS.PDX");
}

TEST_F(SongOpen, TheKeyScriptGoesOnOnceTheSongIsOpen) {
  EXPECT_EQ(open("A101.MDX", "RIGHT"), STATUS_STILL_RUNNING);
  // One RIGHT from the opened song moves the cursor to the next entry.
  EXPECT_EQ(filelist::file_list.cursor, index_of("A102.MDX"));
  EXPECT_EQ(read_json("d.json")["mxdrv"]["loaded"]["sha1"], sha1_of(song_bytes("filler")));
}

TEST_F(SongOpen, AKddFileGoesToKmxpWithTheSongItNames) {
  EXPECT_EQ(open("NIGHT.KDD", "ESC"), STATUS_STILL_RUNNING);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(filelist::file_list.cursor, index_of("NIGHT.KDD"));
  nlohmann::json dump = read_json("d.json");
  EXPECT_EQ(dump["exec"], nlohmann::json::array({"KMXP -N NIGHT.KDD"}));
  // The cursor stays on the KDD file while the song loaded is the one named inside it.
  EXPECT_EQ(dump["mxdrv"]["loaded"]["sha1"], sha1_of(short_song));
}

struct RefusedCase {
  const char* name;
  const char* song;
  const char* said;
};

class RefusedSong : public SongOpen, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSong, IsOneLineAndTheUnusableStatus) {
  EXPECT_EQ(hervo("", std::string("--headless 'songs/") + GetParam().song + "' --dump d.json"), STATUS_UNUSABLE);
  std::string said = read("err.txt");
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  // The first newline must be the last character, so a second line or a missing line end fails.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  // The refusal comes before any run, so no dump is written.
  EXPECT_FALSE(exists("d.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSong,
    testing::Values(
        RefusedCase{
            "not_a_song", "notes.txt",
            "the song songs/notes.txt: not a song; the selector lists .MDX and .KDD files (DOS shows it as NOTES.TXT)"},
        RefusedCase{"missing", "GONE.MDX", "the song songs/GONE.MDX: No such file or directory"},
        RefusedCase{"not_a_file", "fifo.mdx", "the song songs/fifo.mdx: not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SongOpen, ASongBeyondWhatTheListTakesIsRefusedAfterTheScan) {
  std::filesystem::create_directory(path("full"));
  // S1000 to S2029 sort before ZZZ and already exceed the 1025 entries the list takes. The files
  // can be empty because ZZZ.MDX is the one being opened.
  for (int i = 0; i < 1030; ++i) add("full/S" + std::to_string(1000 + i) + ".MDX", "");
  add("full/ZZZ.MDX", short_song);
  EXPECT_EQ(hervo("", "--headless full/ZZZ.MDX"), STATUS_UNUSABLE);
  EXPECT_NE(read("err.txt").find("hervo: the song full/ZZZ.MDX (A:\\ZZZ.MDX) is not on the selector's list; its folder "
                                 "holds more than the 1025 entries the list takes\n"),
            std::string::npos)
      << read("err.txt");
}

TEST_F(SongOpen, StartCannotGoWithASong) {
  // The options are only parsed here; the conflict is reported before a machine exists.
  ParseResult parsed = parse_options({path("songs/SHORT.MDX"), "--start", "A:\\"});
  ASSERT_TRUE(std::holds_alternative<EarlyExit>(parsed));
  EXPECT_NE(std::get<EarlyExit>(parsed).message.find("--start: not with a song file"), std::string::npos);
}

}  // namespace
}  // namespace host
