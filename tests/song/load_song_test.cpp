// Loading a song from the list: the title and the names on the screen, the bank sent
// to ZINDO only when it does not hold it yet, the banks' search list, and a message
// for every way a song or its bank can fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "machine/core/sha1.h"
#include "screens/settings.h"
#include "song/messages.h"
#include "song/selector_run.h"
#include "support/pdx_builder.h"

namespace song {
namespace {

using display::COLOUR_BLUE;
using display::COLOUR_CYAN;
using display::COLOUR_RED;
using display::COLOUR_WHITE;
using test_support::make_pdx;

std::string sha1_of(const std::string& bytes) {
  return machine::sha1_hex({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Three samples of 8, 16 and 24 codes' worth.
const std::string BANK = make_pdx({std::string(4, '\x31'), std::string(8, '\x42'), std::string(12, '\x53')});

// The fixture adds nothing of its own. Each test puts its songs and banks into the folder, and
// changes config where needed, before it calls run.
class LoadSong : public SelectorRun {};

TEST_F(LoadSong, ShowsTheTitleTheFileAndTheBankAndPlays) {
  const std::string song = song_bytes("Test song", "bank");
  // The song names its bank "bank", in lower case and without an extension, and the bank must
  // still be found, shown and held as BANK.PDX.
  folder.add_file("SONG.MDX", song);
  folder.add_file("BANK.PDX", BANK);
  run("RETURN");

  EXPECT_EQ(message_line(), message_alone(COLOUR_WHITE, "Test song"));
  EXPECT_EQ(info_field(SONG_FIELD_COLUMN), info_alone(COLOUR_CYAN, SONG_FIELD_COLUMN, "SONG.MDX", true));
  EXPECT_EQ(info_field(BANK_FIELD_COLUMN), info_alone(COLOUR_CYAN, BANK_FIELD_COLUMN, "BANK.PDX", true));
  nlohmann::json driver = mxdrv();
  EXPECT_EQ(driver["loaded"]["sha1"], sha1_of(song));
  EXPECT_EQ(driver["playing"], true);
  EXPECT_EQ(driver["calls"]["04"], 1);
  nlohmann::json zindo = m->zindo()->state_json();
  EXPECT_EQ(zindo["tag"], "HERVO");
  EXPECT_EQ(zindo["bank_name"], "BANK.PDX");
  // Table entry n goes to slot 100 + n, so the three samples of BANK fill slots 100 to 102 and
  // slot 103 must stay unregistered.
  for (int n : {100, 101, 102}) EXPECT_TRUE(slot(n).registered) << n;
  EXPECT_FALSE(slot(103).registered);
}

// "Drums.pdx" is cut to "Drums", upper-cased to "DRUMS" and given its extension again. If the name
// were not cut first, the extension would be there twice and the file would not be found.
TEST_F(LoadSong, TheBankNameIsCutAtItsDotAndUpperCased) {
  folder.add_file("SONG.MDX", song_bytes("Song", "Drums.pdx"));
  folder.add_file("DRUMS.PDX", BANK);
  run("RETURN");
  EXPECT_EQ(m->zindo()->state_json()["bank_name"], "DRUMS.PDX");
  EXPECT_EQ(info_field(BANK_FIELD_COLUMN), info_alone(COLOUR_CYAN, BANK_FIELD_COLUMN, "DRUMS.PDX", true));
}

// Of the 120 letters the first 104 remain. A limit off by one in either direction changes the
// message line and fails the comparison.
TEST_F(LoadSong, ATitleLongerThan104BytesIsCut) {
  const std::string title(120, 'T');
  folder.add_file("SONG.MDX", song_bytes(title, ""));
  run("RETURN");
  EXPECT_EQ(message_line(), message_alone(COLOUR_WHITE, title.substr(0, 104).c_str()));
}

TEST_F(LoadSong, FunctionKeysOneAndTwoStepAndPlay) {
  folder.add_file("A.MDX", song_bytes("Song A", ""));
  folder.add_file("B.MDX", song_bytes("Song B", ""));
  run("F2");
  EXPECT_EQ(mxdrv()["title"], "Song B");
  // The first F2 steps from A to B. The second has no entry to step to but still loads B, which is
  // why the count below is 2.
  run("F2 F2");  // the last entry plays again
  EXPECT_EQ(mxdrv()["title"], "Song B");
  EXPECT_EQ(mxdrv()["calls"]["04"], 2);
  run("F1");  // the first entry stays and plays
  EXPECT_EQ(mxdrv()["title"], "Song A");
}

// Converting happens only when ZINDO does not hold the bank under the 16-bit mode in
// force.
class HeldBank : public SelectorRun {
 protected:
  // The two songs spell the bank's name in different case, so the bank counts as held for both
  // only if the names are compared after upper-casing.
  HeldBank() {
    folder.add_file("A.MDX", song_bytes("Song A", "bank"));
    folder.add_file("B.MDX", song_bytes("Song B", "BANK"));
    folder.add_file("BANK.PDX", BANK);
  }
  // ZINDO's count of clears stands for the number of banks sent. A conversion that is refused part
  // way counts as well: AFailedConversionIsTriedAgainByTheNextSong gets 2 from two refusals.
  uint64_t conversions() { return m->zindo()->clears(); }
};

TEST_F(HeldBank, TheSameBankIsSentOnceForTheSameAndForAnotherSong) {
  // Three loads: song A twice, then song B after one step to the right. Only the first may
  // convert.
  run("RETURN RETURN RIGHT RETURN");
  EXPECT_EQ(mxdrv()["title"], "Song B");
  EXPECT_EQ(conversions(), 1u);
}

TEST_F(HeldBank, ABankLeftByAnEarlierRunIsNotSentAgain) {
  // ZINDO holds this bank before the selector starts, so even the first load of the run must find
  // it there and send nothing.
  config.zindo_held = "BANK.PDX";
  run("RETURN");
  EXPECT_EQ(conversions(), 0u);
  EXPECT_EQ(info_field(BANK_FIELD_COLUMN), info_alone(COLOUR_CYAN, BANK_FIELD_COLUMN, "BANK.PDX", true));
}

TEST_F(HeldBank, SwitchingTheSixteenBitLimitSendsItAgain) {
  // The controller screen's switch, made between the two loads.
  at_ms(2500, [] { screens::pcm16_limited = true; });
  // The first load comes at about 2,000 ms and the second about 1,000 ms later, so the switch at
  // 2,500 ms falls between them. Without the waits both loads could run under the same mode.
  run("wait:2000 RETURN wait:1000 RIGHT RETURN");
  EXPECT_EQ(conversions(), 2u);
  EXPECT_EQ(slot(100).bits, 8);
}

// The count alone is not part of what makes a held bank valid. Slot 100 still at 16 bits shows the
// old conversion was kept, since converting under the limit with a count of 0 gives 8 bits.
TEST_F(HeldBank, ChangingOnlyTheSixteenBitCountDoesNot) {
  at_ms(2500, [] { screens::pcm16_count = 0; });
  run("wait:2000 RETURN wait:1000 RIGHT RETURN", "P5");
  EXPECT_EQ(conversions(), 1u);
  EXPECT_EQ(slot(100).bits, 16);
}

TEST_F(HeldBank, AMissingBankLeavesTheHeldOneShownInBlue) {
  folder.add_file("C.MDX", song_bytes("Song C", "nobank"));
  // The list stands in the order A, B, C, so two steps to the right choose C after A has brought
  // its bank into ZINDO.
  run("RETURN RIGHT RIGHT RETURN");
  EXPECT_EQ(mxdrv()["title"], "Song C");
  EXPECT_EQ(mxdrv()["playing"], true);
  EXPECT_EQ(message_line(), message_alone(COLOUR_RED, messages::PDX_NOT_FOUND));
  EXPECT_EQ(info_field(BANK_FIELD_COLUMN), info_alone(COLOUR_BLUE, BANK_FIELD_COLUMN, "BANK.PDX", false));
  // Still 1: the search for the missing bank has to fail before ZINDO is cleared, or the bank it
  // holds would be lost.
  EXPECT_EQ(conversions(), 1u);
  EXPECT_EQ(m->zindo()->state_json()["bank_name"], "BANK.PDX");
}

// Here nothing has failed, so the title stays in white where a missing bank would put its red
// message. The held bank's name is blue in both cases, as it does not belong to the song playing.
TEST_F(HeldBank, ASongWithoutABankKeepsTheHeldOneShownInBlue) {
  folder.add_file("C.MDX", song_bytes("Song C", ""));
  run("RETURN RIGHT RIGHT RETURN");
  EXPECT_EQ(message_line(), message_alone(COLOUR_WHITE, "Song C"));
  EXPECT_EQ(info_field(BANK_FIELD_COLUMN), info_alone(COLOUR_BLUE, BANK_FIELD_COLUMN, "BANK.PDX", false));
  EXPECT_EQ(conversions(), 1u);
}

struct FailureCase {
  std::string name;
  // Called before run, so it can add files, change config or set up a later change with at_ms.
  std::function<void(SelectorRun&)> prepare;
  const char* message;
  bool plays;  // the bank failed, not the song
};

// Each way a song or its bank fails, with a song that was playing before.
class Failure : public SelectorRun, public testing::WithParamInterface<FailureCase> {};

// Song A plays first, then the prepared B is chosen. If B itself fails, A's title stays but
// nothing plays. If only the bank fails, B plays without it, so such cases must title their song
// "Song".
TEST_P(Failure, ShowsItsMessage) {
  folder.add_file("A.MDX", song_bytes("Before", ""));
  GetParam().prepare(*this);
  run("wait:2000 RETURN RIGHT wait:1000 RETURN");
  EXPECT_EQ(message_line(), message_alone(COLOUR_RED, GetParam().message));
  EXPECT_EQ(mxdrv()["playing"], GetParam().plays);
  EXPECT_EQ(mxdrv()["title"], GetParam().plays ? "Song" : "Before");
}

// A file that was listed and is gone by the time it is chosen.
void listed_then_gone(SelectorRun& run, const std::string& name) {
  // The contents do not matter, because the file is removed before anything loads it. It only has
  // to be there when the folder is listed.
  run.folder.add_file(name, "listed");
  std::filesystem::path path = run.folder / name;
  // 2,500 ms lies between the two RETURN keys of ShowsItsMessage. The path is captured by value
  // because the removal runs after this function has returned.
  run.at_ms(2500, [path] { std::filesystem::remove(path); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Failure,
    testing::Values(
        FailureCase{"MissingMdx", [](SelectorRun& r) { listed_then_gone(r, "B.MDX"); }, messages::MDX_NOT_FOUND, false},
        FailureCase{"RefusedMdx", [](SelectorRun& r) { r.folder.add_file("B.MDX", "no song at all"); },
                    messages::MDX_READ_ERROR, false},
        FailureCase{"LargerThanTheBuffer",
                    [](SelectorRun& r) {
                      // The 300-byte title alone puts B over 256 bytes. Song A has to fit into the
                      // same buffer, since its title is expected afterwards.
                      r.config.mxdrv_buffer_bytes = 256;
                      r.folder.add_file("B.MDX", song_bytes(std::string(300, 'x'), ""));
                    },
                    messages::MML_BUFFER, false},
        FailureCase{"MissingPdx", [](SelectorRun& r) { r.folder.add_file("B.MDX", song_bytes("Song", "nobank")); },
                    messages::PDX_NOT_FOUND, true},
        FailureCase{"ShortPdxTable",
                    [](SelectorRun& r) {
                      r.folder.add_file("B.MDX", song_bytes("Song", "bank"));
                      // The table has 96 entries of 8 bytes, 768 in all, so a file of 100 bytes
                      // ends inside it.
                      r.folder.add_file("BANK.PDX", std::string(100, '\0'));
                    },
                    messages::PDX_READ_ERROR, true},
        FailureCase{"ZindoFull",
                    [](SelectorRun& r) {
                      // 600 bytes are 1,200 codes and about 1,270 outputs, which is more than
                      // 1,024 bytes even at 8 bits.
                      r.config.zindo_capacity_bytes = 1024;
                      r.folder.add_file("B.MDX", song_bytes("Song", "bank"));
                      r.folder.add_file("BANK.PDX", make_pdx({std::string(600, '\x12')}));
                    },
                    messages::EMS_MEMORY, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoadSong, ASongLargerThanTheBufferIsRefusedWithTheRightMessageOnlyWhenItIs) {
  // The same size as the buffer is not too large: refused for another reason.
  config.mxdrv_buffer_bytes = 4096;
  std::string garbage(4000, '\x01');
  folder.add_file("SONG.MDX", garbage);
  run("RETURN");
  EXPECT_EQ(message_line(), message_alone(COLOUR_RED, messages::MDX_READ_ERROR));
}

// A refused bank must not count as held. The first sample, about 420 bytes at 16 bits, fits into
// 1,024 and the second, about 2,540, does not. The second RETURN then has to clear and convert
// again, which makes two clears.
TEST_F(LoadSong, AFailedConversionIsTriedAgainByTheNextSong) {
  config.zindo_capacity_bytes = 1024;
  folder.add_file("A.MDX", song_bytes("A", "bank"));
  folder.add_file("BANK.PDX", make_pdx({std::string(100, '\x12'), std::string(600, '\x12')}));
  run("RETURN RETURN");
  EXPECT_EQ(m->zindo()->clears(), 2u);
  EXPECT_EQ(m->zindo()->state_json()["bank_name"], "");
  EXPECT_TRUE(slot(100).registered) << "the slots sent before the refusal stay";
  EXPECT_EQ(info_field(BANK_FIELD_COLUMN), info_alone(COLOUR_CYAN, BANK_FIELD_COLUMN, "", true));
}

// MXP's folders are searched in order, then the current folder.
struct SearchCase {
  std::string name;
  std::string mxp;
  std::vector<std::string> holders;  // "ONE", "TWO" on drive B:, "." the song's folder
  std::string used;                  // the holder whose bank ZINDO gets; empty: none
};

class BankSearch : public SelectorRun, public testing::WithParamInterface<SearchCase> {};

TEST_P(BankSearch, TakesTheFirstFolderThatHoldsTheBank) {
  hervo::test::TempFolder banks;
  banks.add_folder("ONE");
  banks.add_folder("TWO");
  // Drive B: is a folder separate from the song's, so B:\ONE and B:\TWO in MXP are the two folders
  // added above.
  config.drives['B'] = banks.str();
  config.env = {{"MXP", GetParam().mxp}};
  // Each holder's bank has a sample of its own length.
  const std::map<std::string, size_t> lengths = {{"ONE", 10}, {"TWO", 20}, {".", 30}};
  // The order of the holders means nothing, as the files are all in place before the run. Only the
  // order in MXP decides which is taken.
  for (const std::string& holder : GetParam().holders) {
    const std::string bank = make_pdx({std::string(lengths.at(holder), '\x21')});
    if (holder == ".") {
      folder.add_file("BANK.PDX", bank);
    } else {
      banks.add_file(holder + "/BANK.PDX", bank);
    }
  }
  folder.add_file("SONG.MDX", song_bytes("Song", "bank"));
  run("RETURN");
  if (GetParam().used.empty()) {
    EXPECT_EQ(message_line(), message_alone(COLOUR_RED, messages::PDX_NOT_FOUND));
    return;
  }
  // The output ends on reaching the last code, hence one code less than two per byte. At 16 bits
  // the three banks give about 40, 83 and 125 bytes, far enough apart for a tolerance of 4 to tell
  // which one was sent.
  size_t codes = 2 * lengths.at(GetParam().used) - 1;
  EXPECT_NEAR(double(slot(100).data.size()), 2.0 * double(codes) * 16540 / 15625, 4.0);
}

// The first two cases also put a bank in the song's folder, so they fail if that folder is tried
// before MXP's. The case with extra semicolons checks that empty places and a closing backslash do
// not stop the search before B:\TWO.
INSTANTIATE_TEST_SUITE_P(Cases, BankSearch,
                         testing::Values(SearchCase{"FirstFolder", "B:\\ONE;B:\\TWO", {"ONE", "TWO", "."}, "ONE"},
                                         SearchCase{"SecondFolder", "B:\\ONE;B:\\TWO", {"TWO", "."}, "TWO"},
                                         SearchCase{"CurrentFolder", "B:\\ONE;B:\\TWO", {"."}, "."},
                                         SearchCase{"NowhereFound", "B:\\ONE;B:\\TWO", {}, ""},
                                         SearchCase{"EmptyPlacesAndBackslash", ";;B:\\ONE\\;;B:\\TWO;", {"TWO"},
                                                    "TWO"},
                                         SearchCase{"NoMxp", "", {".", "ONE"}, "."}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace song
