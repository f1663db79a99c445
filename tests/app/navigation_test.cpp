// Moving the list through directories and drives with the whole selector running: the
// page and entry a directory was entered from, the root, the keypad drives, the drive
// selector, a drive without a disk, and every drive given back at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/frames.h"
#include "display/text.h"
#include "host/headless.h"
#include "host/options.h"
#include "selector_session.h"

namespace app {
namespace {

std::string numbered(const char* format, int n) {
  char name[16];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// Drive A:
//   \        BIG SUB (directories), R1.MDX R2.MDX
//   \BIG     D01-D55 (directories), S1.MDX: entry 50 is D50, on the second page
//   \SUB     AAA MID (directories), 44 songs: two pages
//   \SUB\MID DEEP (directory), M.MDX;  \SUB\MID\DEEP  X.MDX
// Drive B:
//   \        BDIR (directory), B1.MDX;  \BDIR  Y.MDX
class Navigation : public testing::Test {
 protected:
  Navigation() {
    for (int i = 1; i <= 55; ++i) s.a.add_folder("BIG/" + numbered("D%02d", i));
    s.a.add_file("BIG/S1.MDX", "x");
    s.a.add_folder("SUB/AAA");
    s.a.add_file("SUB/MID/DEEP/X.MDX", "x");
    s.a.add_file("SUB/MID/M.MDX", "x");
    for (int i = 0; i < 44; ++i) s.a.add_file("SUB/" + numbered("T%03d.MDX", i), "x");
    s.a.add_file("R1.MDX", "x");
    s.a.add_file("R2.MDX", "x");
    s.b.add_file("BDIR/Y.MDX", "x");
    s.b.add_file("B1.MDX", "x");
  }

  // The look shows the list as drawn: its page and the cursor box, nothing else.
  static void expect_shown(const ListLook& look, uint16_t page_start, uint16_t cursor) {
    EXPECT_EQ(look.list.page_start, page_start);
    EXPECT_EQ(look.list.cursor, cursor);
    EXPECT_EQ(look.panel, expected_panel(look.list));
  }
  static std::string cwd(const ListLook& look, const char* drive) { return look.dos["cwd"][drive]; }

  SelectorSession s;
};

TEST_F(Navigation, EnteringFromTheSecondPageComesBackToTheSamePageAndEntry) {
  s.config.start = "A:\\BIG";
  ListLook inside, back;
  s.press("ROLLUP RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RETURN").look(inside);
  s.press("RETURN").look(back).press("ESC");
  s.run();

  EXPECT_EQ(cwd(inside, "A:"), "A:\\BIG\\D50");
  EXPECT_EQ(inside.names(0, 10), "<UP DIR> ");
  expect_shown(inside, 0, 0);
  EXPECT_EQ(cwd(back, "A:"), "A:\\BIG");
  EXPECT_STREQ(back.list.entries[50].name, "D50");
  expect_shown(back, 42, 50);
}

TEST_F(Navigation, AParentThatLostEntriesBringsTheRememberedEntryInsideItsList) {
  s.config.start = "A:\\BIG";
  ListLook back;
  s.press("ROLLUP RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RETURN");
  s.wait_ms(200).at_next([this] {
    for (int i = 1; i <= 20; ++i) std::filesystem::remove(s.a / ("BIG/" + numbered("D%02d", i)));
  });
  s.press("RETURN").look(back).press("ESC");
  s.run();

  ASSERT_EQ(back.list.count, 37);
  EXPECT_STREQ(back.list.entries[36].name, "S1.MDX");
  expect_shown(back, 0, 36);
}

TEST_F(Navigation, BackSpaceFromAStartInASubfolderShowsEachParentFromItsFirstEntry) {
  s.config.start = "A:\\SUB\\MID";
  ListLook sub, root, root_again;
  s.press("RIGHT BS").look(sub);
  s.press("ROLLUP RIGHT BS").look(root);
  s.press("RIGHT BS").look(root_again).press("ESC");
  s.run();

  EXPECT_EQ(cwd(sub, "A:"), "A:\\SUB");
  EXPECT_EQ(sub.names(0, 3), "<UP DIR> AAA MID ");
  expect_shown(sub, 0, 0);
  EXPECT_EQ(cwd(root, "A:"), "A:\\");
  EXPECT_EQ(root.names(0, 4), "BIG SUB R1.MDX R2.MDX ");
  expect_shown(root, 0, 0);
  // In the root the way up fails: the root is read again from its first entry.
  EXPECT_EQ(cwd(root_again, "A:"), "A:\\");
  expect_shown(root_again, 0, 0);
}

TEST_F(Navigation, YenInARootDirectoryDoesNothing) {
  ListLook before, after;
  s.press("RIGHT RIGHT").look(before).press("YEN").look(after).press("ESC");
  s.run();

  EXPECT_EQ(before.list.cursor, 2);
  EXPECT_EQ(after.list.cursor, 2);
  EXPECT_EQ(after.panel, before.panel);
}

TEST_F(Navigation, YenInADeepFolderShowsTheRootAndForgetsTheWayDown) {
  ListLook root, up_from_sub, up_from_root;
  // Down to A:\SUB\MID\DEEP, each level entered from entry 1 or 2.
  s.press("RIGHT RETURN RIGHT RIGHT RETURN RIGHT RETURN YEN").look(root);
  s.press("RIGHT RETURN RETURN").look(up_from_sub);
  s.press("BS").look(up_from_root).press("ESC");
  s.run();

  EXPECT_EQ(cwd(root, "A:"), "A:\\");
  expect_shown(root, 0, 0);
  EXPECT_EQ(cwd(up_from_sub, "A:"), "A:\\");
  expect_shown(up_from_sub, 0, 1);
  // Nothing is left of the three levels entered before the jump.
  expect_shown(up_from_root, 0, 0);
}

TEST_F(Navigation, KeypadTwoWithoutDriveBReadsTheDirectoryAtDriveEntryAgain) {
  s.config.drives.erase('B');
  s.config.start = "A:\\SUB";
  ListLook after;
  s.press("RIGHT RIGHT RETURN RIGHT KP2").look(after).press("ESC");
  s.run();

  EXPECT_EQ(after.dos["drive"], "A:");
  EXPECT_EQ(cwd(after, "A:"), "A:\\SUB");
  EXPECT_EQ(after.names(0, 3), "<UP DIR> AAA MID ");
  expect_shown(after, 0, 0);
}

TEST_F(Navigation, FromAToBAndBackShowsAWhereTheSelectorFirstFoundIt) {
  s.config.start = "A:\\SUB";
  ListLook on_b, on_a;
  s.press("RIGHT RIGHT RETURN KP2").look(on_b);
  s.press("RETURN KP1").look(on_a).press("ESC");
  s.run();

  EXPECT_EQ(on_b.dos["drive"], "B:");
  EXPECT_EQ(on_b.names(0, 2), "BDIR B1.MDX ");
  expect_shown(on_b, 0, 0);
  EXPECT_EQ(on_a.dos["drive"], "A:");
  EXPECT_EQ(cwd(on_a, "A:"), "A:\\SUB");
  EXPECT_EQ(cwd(on_a, "B:"), "B:\\");
  EXPECT_EQ(on_a.names(0, 3), "<UP DIR> AAA MID ");
  expect_shown(on_a, 0, 0);
}

// With CAPS locked, the title of the new drive's first entry comes with its list.
TEST_F(Navigation, KeypadZeroIsDriveJAndItsFirstTitleIsPreviewedUnderCaps) {
  hervo::test::TempFolder j;
  j.add_file("J.MDX", "Jay's song\r\n\x1A");
  s.config.drives['J'] = j.str();
  ListLook plain, on_a, on_j;
  s.press("KP0").look(plain).at_next([this] { s.m->keyboard().toggle_caps(); }).press("KP1").look(on_a);
  s.press("KP0").look(on_j).press("ESC");
  s.run();

  EXPECT_EQ(plain.dos["drive"], "J:");
  EXPECT_EQ(plain.message_line, drawn_alone([] { display::put_message(display::COLOUR_WHITE, ""); }, MESSAGE_LINE));
  EXPECT_EQ(on_a.dos["drive"], "A:");
  EXPECT_EQ(on_j.dos["drive"], "J:");
  EXPECT_EQ(on_j.names(0, 2), "J.MDX ");
  EXPECT_EQ(on_j.message_line, drawn_alone([] { display::put_message(display::COLOUR_WHITE, "Jay's song"); },
                                           MESSAGE_LINE));
}

TEST_F(Navigation, ADriveWithoutADiskShowsNoFileAndNoPrompt) {
  s.config.drives['B'] = "";
  ListLook on_b, on_a;
  s.press("KP2").look(on_b).press("KP1").look(on_a).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_TRUE(on_b.running);
  EXPECT_EQ(on_b.dos["drive"], "B:");
  EXPECT_EQ(on_b.list.count, 0);
  EXPECT_EQ(on_b.panel, expected_panel(on_b.list));
  for (const auto& row : on_b.text_rows) EXPECT_EQ(std::string(row).find("Not ready"), std::string::npos) << row;
  EXPECT_EQ(on_a.names(0, 2), "BIG SUB ");
  EXPECT_EQ(s.result.exit_code, RESULT_OK);
  EXPECT_EQ(end["stdout"].get<std::string>().find("Not ready"), std::string::npos);
}

// The drive selector's picture: the 26 labels in the list's cells, the box on one.
std::string selector_panel(uint16_t box_cell) {
  return drawn_alone(
      [&] {
        display::fill_panel(display::COLOUR_BLACK);
        for (uint16_t k = 0; k < 26; ++k) {
          const char label[] = {char('A' + k), ':', '\0'};
          display::put_text(display::COLOUR_LIGHT, filelist::cell_text_column(k), filelist::cell_text_row(k), label);
        }
        filelist::draw_cursor(box_cell);
      },
      LIST_PANEL);
}

TEST_F(Navigation, TheDriveSelectorCancelledWithEscShowsTheListAsItWas) {
  ListLook before, selector, after;
  s.press("RIGHT RIGHT RIGHT").look(before).press("L").look(selector);
  s.press("RIGHT DOWN ESC").look(after).press("ESC");
  s.run();

  EXPECT_EQ(selector.panel, selector_panel(0));
  EXPECT_TRUE(after.running);
  EXPECT_EQ(after.dos["drive"], "A:");
  EXPECT_EQ(after.list.cursor, 3);
  EXPECT_EQ(after.panel, before.panel);
}

TEST_F(Navigation, TheDriveSelectorStartsOnTheCurrentDriveAndReturnChangesToTheChosenOne) {
  s.config.start = "B:\\BDIR";
  ListLook selector, on_a;
  s.press("L").look(selector).press("LEFT RETURN").look(on_a).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_EQ(selector.panel, selector_panel(1));
  EXPECT_EQ(on_a.dos["drive"], "A:");
  EXPECT_EQ(on_a.names(0, 2), "BIG SUB ");
  expect_shown(on_a, 0, 0);
  EXPECT_EQ(end["dos"]["drive"], "B:");
  EXPECT_EQ(end["dos"]["cwd"]["B:"], "B:\\BDIR");
}

// The headless runner as a user runs it: after ESC every drive is back in the folder
// where the selector found it, and the start drive is current.
TEST_F(Navigation, AfterEscEveryDriveIsWhereItWasFoundAndTheStartDriveIsCurrent) {
  hervo::test::TempFolder out;
  const std::string dump = (out / "d.json").string();
  host::ParseResult parsed = host::parse_options({"--headless", "--drive", "A=" + s.a.str(), "--drive",
                                                  "B=" + s.b.str(), "--start", "A:\\SUB", "--keys",
                                                  "RIGHT RIGHT RETURN KP2 RETURN ESC", "--dump", dump});
  ASSERT_TRUE(std::holds_alternative<host::HostOptions>(parsed));
  std::ostringstream stdout_text, errors;
  EXPECT_EQ(host::run_headless(std::get<host::HostOptions>(parsed), host::default_program(), stdout_text, errors), 0);
  EXPECT_EQ(errors.str(), "");
  std::ifstream in(dump);
  nlohmann::json state = nlohmann::json::parse(in);
  EXPECT_EQ(state["dos"]["drive"], "A:");
  EXPECT_EQ(state["dos"]["cwd"]["A:"], "A:\\SUB");
  EXPECT_EQ(state["dos"]["cwd"]["B:"], "B:\\");
}

struct SelectorMove {
  const char* keys;
  uint16_t cell;
};

class DriveSelectorMoves : public Navigation, public testing::WithParamInterface<SelectorMove> {};

TEST_P(DriveSelectorMoves, WrapAroundTheLabels) {
  ListLook selector;
  s.press("L").press(GetParam().keys).look(selector).press("ESC ESC");
  s.run();
  EXPECT_EQ(selector.panel, selector_panel(GetParam().cell)) << GetParam().keys;
}

INSTANTIATE_TEST_SUITE_P(Keys, DriveSelectorMoves,
                         testing::Values(SelectorMove{"DOWN RIGHT", 4}, SelectorMove{"DOWN UP", 0},
                                         SelectorMove{"UP", 24},                   // A: to Y:
                                         SelectorMove{"RIGHT UP", 25},             // B: to Z:
                                         SelectorMove{"RIGHT RIGHT UP", 23},       // C: to X:
                                         SelectorMove{"UP DOWN", 0},               // Y: to A:
                                         SelectorMove{"LEFT DOWN", 1},             // Z: to B:
                                         SelectorMove{"RIGHT RIGHT UP DOWN", 2},   // X: to C:
                                         SelectorMove{"LEFT", 25}, SelectorMove{"LEFT RIGHT", 0},
                                         SelectorMove{"SPACE HOME F1", 0}),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.keys; *c; ++c) name += *c == ' ' ? '_' : *c;
                           return name;
                         });

}  // namespace
}  // namespace app
