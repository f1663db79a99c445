// KDD entries: the song the file names is loaded, then the file goes to the outside
// player through the command interpreter while the selector's screen, meter hook and
// ZINDO state stand aside; the main screen and the list come back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "filelist/list_page.h"
#include "machine/core/cpu.h"
#include "song/messages.h"
#include "song/selector_run.h"
#include "support/pdx_builder.h"

namespace song {
namespace {

using display::COLOUR_BACKGROUND;
using display::COLOUR_CYAN;
using display::COLOUR_GREEN;
using display::COLOUR_RED;
using display::COLOUR_WHITE;
using runtime::Regs;

// Times in the machine's milliseconds. The gap between them is when the outside player is waiting,
// and tests look at the machine halfway through it.
constexpr uint32_t RETURN_AT_MS = 2000;
constexpr uint32_t ESC_AT_MS = 3000;

class KddEntry : public SelectorRun {
 protected:
  // RETURN on the list's first entry; ESC a second later, for the outside player.
  void choose() { run("wait:" + std::to_string(RETURN_AT_MS) + " RETURN wait:950 ESC"); }
};

TEST_F(KddEntry, GoesToTheOutsidePlayerAndTheScreenIsBuiltAgain) {
  // The length is given because a string built from the literal alone would end at the zero after
  // SONG. The bytes behind that zero belong to the player and must not become part of the song
  // name.
  folder.add_file("NIGHT.KDD", std::string("Words to show\r\n\x1ASONG\0player's own", 34));
  folder.add_file("SONG.MDX", song_bytes("Night song", "bank"));
  folder.add_file("BANK.PDX", test_support::make_pdx({std::string(40, '\x31')}));
  // What stands while the player waits for ESC.
  bool hook_suspended = false;
  // Starts at values the check does not accept, as do the flag above and the dot below, so the
  // test fails if the callback never ran.
  machine::zindo::BytePair zindo_state{9, 9};
  int graphics_dot = -1;
  // The callback is set before choose() starts the run and fires at 2500 ms, between RETURN at
  // 2000 and ESC at about 3000. It only copies values, and the checks follow once the run is over.
  at_ms((RETURN_AT_MS + ESC_AT_MS) / 2, [&] {
    hook_suspended = m->mxdrv()->state_json()["hook_suspended"];
    zindo_state = m->zindo()->state();
    graphics_dot = m->graphics().colour(320, 200);
  });
  choose();

  EXPECT_TRUE(hook_suspended);
  EXPECT_EQ(zindo_state.high, 0);
  EXPECT_EQ(zindo_state.low, 0);
  EXPECT_EQ(graphics_dot, display::COLOUR_BLACK);

  // The command reaches the interpreter once, with the name of the KDD file and not that of the
  // song.
  EXPECT_EQ(m->state_json()["exec"], nlohmann::json::array({"KMXP -N NIGHT.KDD"}));
  nlohmann::json driver = mxdrv();
  EXPECT_EQ(driver["title"], "Night song");
  EXPECT_EQ(driver["playing"], true);
  EXPECT_EQ(driver["calls"]["04"], 1) << "the player starts the song, not the selector";
  // From here on the checks are for what must be restored after the player: the meter hook,
  // ZINDO's state, and the screen with its list.
  EXPECT_EQ(driver["hook_suspended"], false);
  EXPECT_EQ(driver["hook_owner"], "program");
  EXPECT_EQ(m->zindo()->state().high, 1);
  EXPECT_EQ(m->zindo()->state().low, 1);
  EXPECT_EQ(m->zindo()->state_json()["bank_name"], "BANK.PDX");

  EXPECT_EQ(message_line(), message_alone(COLOUR_WHITE, "Night song"));
  EXPECT_EQ(info_field(SONG_FIELD_COLUMN), info_alone(COLOUR_BACKGROUND, SONG_FIELD_COLUMN, "", true))
      << "the song's file name is not shown on this path";
  EXPECT_EQ(info_field(BANK_FIELD_COLUMN), info_alone(display::COLOUR_BLUE, BANK_FIELD_COLUMN, "BANK.PDX", false));
  // The list page with the cursor box on the KDD entry.
  EXPECT_EQ(m->graphics().colour(filelist::cell_x(0), filelist::cell_y(0)), COLOUR_GREEN);
  EXPECT_NE(picture(392, 76, 480, 92), std::string(16, 'a') + "\n") << "the entry's name is drawn";
}

TEST_F(KddEntry, ThePlayerRunsThroughComspecWithDosSwitchCharacter) {
  folder.add_file("NIGHT.KDD", std::string("w\x1ASONG", 6));
  folder.add_file("SONG.MDX", song_bytes("Night song", ""));
  // The selector has to find COMSPEC in its environment, so this is set before the run.
  config.env = {{"COMSPEC", "A:\\BIN\\COMMAND.COM"}};
  // DOS's switch character made "-" by another program, and EXEC's program name and
  // command tail seen on their way to DOS.
  std::string program, tail;
  // One millisecond is well before RETURN at 2000, so the new switch character and the handler are
  // in place when the player is started.
  at_ms(1, [&] {
    machine::Cpu& cpu = m->cpu();
    Regs set_switch;
    // DOS function 37h with AL 1 sets the switch character to the one in DL.
    set_switch.ax = 0x3701;
    set_switch.set_dl('-');
    cpu.software_interrupt(0x21, set_switch);
    // The old vector is kept and copied into the handler, since this local is gone by the time the
    // handler is called.
    const runtime::FarPtr dos = cpu.vector(0x21);
    cpu.set_vector(0x21, cpu.register_handler(0x0070, [&, dos](Regs& r) {
      // Function 4Bh is EXEC: DS:DX points to the program name, ended by a zero, and ES:BX to the
      // parameter block.
      if (r.ah() == 0x4B) {
        machine::Memory& memory = m->memory();
        auto byte = [&](runtime::FarPtr at) { return memory.read8(at.linear()); };
        auto word = [&](runtime::FarPtr at) { return uint16_t(byte(at) | byte(at + 1) << 8); };
        for (uint16_t i = 0; byte(r.ds_dx() + i) != 0; ++i) program += char(byte(r.ds_dx() + i));
        // The block holds the far pointer to the command tail at offset 2, offset word first and
        // segment word at 4. FarPtr takes the segment first, hence the reversed reads.
        const runtime::FarPtr at{word(r.es_bx() + 4), word(r.es_bx() + 2)};
        // The tail's first byte is its length and the characters start right after it.
        for (uint8_t i = 0; i < byte(at); ++i) tail += char(byte(at + uint16_t(1 + i)));
      }
      // Every call, EXEC included, goes on to the old handler; without this the program would lose
      // all its DOS services.
      cpu.far_call(dos, r);
    }));
  });
  choose();
  EXPECT_EQ(program, "A:\\BIN\\COMMAND.COM");
  // The switch before c is the \"-\" set above, where DOS's usual character would give \"/c\".
  EXPECT_EQ(tail, "-c KMXP -N NIGHT.KDD");
  EXPECT_EQ(m->state_json()["exec"], nlohmann::json::array({"KMXP -N NIGHT.KDD"}));
}

// No file NOSHELL.EXE is put in the folder, so EXEC fails and no command is recorded. The song was
// loaded before that, which is why its title still stands on the message line.
TEST_F(KddEntry, AnInterpreterThatCannotRunLeavesTheScreenBuiltAgain) {
  folder.add_file("NIGHT.KDD", std::string("w\x1ASONG", 6));
  folder.add_file("SONG.MDX", song_bytes("Night song", ""));
  config.env = {{"COMSPEC", "A:\\NOSHELL.EXE"}};
  run("wait:" + std::to_string(RETURN_AT_MS) + " RETURN");
  EXPECT_EQ(m->state_json()["exec"], nlohmann::json::array());
  EXPECT_EQ(message_line(), message_alone(COLOUR_WHITE, "Night song"));
  EXPECT_EQ(m->graphics().colour(filelist::cell_x(0), filelist::cell_y(0)), COLOUR_GREEN);
  EXPECT_EQ(mxdrv()["hook_suspended"], false);
}

struct KddCase {
  std::string name;
  std::string contents;
  const char* message;
};

class BadKdd : public SelectorRun, public testing::WithParamInterface<KddCase> {};

TEST_P(BadKdd, ShowsItsMessageAndRunsNothing) {
  folder.add_file("NIGHT.KDD", GetParam().contents);
  // The song exists only inside SUB. A name with a path that was let through would find it, so the
  // case would no longer show its message.
  folder.add_file("SUB/SONG.MDX", song_bytes("In a folder", ""));
  // The list: SUB, then NIGHT.KDD.
  run("RIGHT RETURN");
  EXPECT_EQ(message_line(), message_alone(COLOUR_RED, GetParam().message));
  EXPECT_EQ(m->state_json()["exec"], nlohmann::json::array());
  // A refused entry must not leave a song in the driver either.
  EXPECT_FALSE(mxdrv()["loaded"].is_object());
}

// The drive case is written as two literals because the A would otherwise be read as a third digit
// of the hex escape. A mark as the last byte leaves an empty name, and ..\\SONG is cut at its
// first dot and is empty too, so both end as a song not found and not as an invalid file.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadKdd,
    testing::Values(KddCase{"NoEndOfText", "Words but no mark\r\nSONG", messages::KDD_INVALID},
                    KddCase{"Empty", "", messages::KDD_INVALID},
                    KddCase{"MissingSong", std::string("Words\x1ANOSONG\0", 13), messages::MDX_NOT_FOUND},
                    KddCase{"MarkAsTheLastByte", "Words\x1A", messages::MDX_NOT_FOUND},
                    KddCase{"NameIntoAFolder", std::string("Words\x1ASUB\\SONG\0", 15), messages::KDD_INVALID},
                    KddCase{"NameOnADrive", std::string("Words\x1A" "A:SONG\0", 13), messages::KDD_INVALID},
                    KddCase{"NameWithASlash", std::string("Words\x1ASUB/SONG\0", 15), messages::KDD_INVALID},
                    KddCase{"NameUpADirectory", std::string("Words\x1A..\\SONG\0", 14), messages::MDX_NOT_FOUND}),
    [](const auto& info) { return info.param.name; });

TEST_F(KddEntry, AKddFileGoneSinceTheListWasMadeIsNotFound) {
  folder.add_file("NIGHT.KDD", std::string("w\x1ASONG", 6));
  std::filesystem::path path = folder / "NIGHT.KDD";
  // Removed at 1500 ms, when the list already shows the entry and half a second before RETURN
  // chooses it.
  at_ms(RETURN_AT_MS - 500, [path] { std::filesystem::remove(path); });
  run("wait:" + std::to_string(RETURN_AT_MS) + " RETURN");
  EXPECT_EQ(message_line(), message_alone(COLOUR_RED, messages::KDD_NOT_FOUND));
}

// LONGSONGNAME is cut to LONGSONG and SONG.XYZ to SONG, and each then finds its MDX file.
TEST_F(KddEntry, TheSongNameIsCutAtEightBytesOrADot) {
  folder.add_file("A.KDD", std::string("w\x1ALONGSONGNAME", 14));
  folder.add_file("B.KDD", std::string("w\x1ASONG.XYZ", 10));
  folder.add_file("LONGSONG.MDX", song_bytes("Long", ""));
  folder.add_file("SONG.MDX", song_bytes("Short", ""));
  // The first ESC ends the player for A.KDD; RIGHT then moves to B.KDD and RETURN starts it, so
  // both commands are recorded in one run and the last title is that of the second song.
  run("RETURN wait:500 ESC wait:500 RIGHT RETURN wait:500 ESC");
  EXPECT_EQ(m->state_json()["exec"], nlohmann::json::array({"KMXP -N A.KDD", "KMXP -N B.KDD"}));
  EXPECT_EQ(message_line(), message_alone(COLOUR_WHITE, "Short"));
}

}  // namespace
}  // namespace song
