// The panel screens in the whole selector, run headless by a key script: f·6, f·7 and
// f·8 open them from the list, each dot for dot on entry and after moves, and the list
// comes back when they are left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "filelist/file_list.h"
#include "host/headless.h"
#include "host/options.h"
#include "screens/panel_screen_fixture.h"
#include "support/temp_folder.h"

namespace screens {
namespace {

class PanelHeadless : public testing::Test {
 protected:
  PanelHeadless() {
    fresh_panel_state();
    for (const char* name : {"CHARLIE.MDX", "ALPHA.MDX", "BRAVO.MDX"}) songs.add_file(name, "x");
    options.headless = true;
    options.machine.drives['A'] = songs.str();
  }

  // Runs the selector with `script`; it must end by the script's last ESC.
  void run(const std::string& script) {
    options.keys = script;
    std::ostringstream out, errors;
    ASSERT_EQ(host::run_headless(options, host::default_program(), out, errors), 0) << errors.str();
  }
  // "vram:NAME" for the script.
  std::string vram(const std::string& name) const { return "vram:" + (output.path() / name).string(); }
  std::string shot(const std::string& name) const {
    const char* folder = std::getenv("HERVO_KEEP_SCREENSHOTS");
    return folder ? " shot:" + std::string(folder) + "/" + name + ".png" : "";
  }
  // The panel of a VRAM dump as ScreenTest::picture gives it.
  std::string panel_of(const std::string& name) const {
    std::ifstream in(output.path() / name, std::ios::binary);
    std::string dots((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dots.size(), 640u * 400u) << name;
    std::string out;
    for (int y = PANEL_Y_FROM; y < PANEL_Y_TO && dots.size() == 640u * 400u; ++y) {
      for (int x = PANEL_X_FROM; x < PANEL_X_TO; ++x) out += char('a' + dots[size_t(y) * 640 + size_t(x)]);
      out += '\n';
    }
    return out;
  }

  hervo::test::TempFolder songs, output;
  host::HostOptions options;
};

TEST_F(PanelHeadless, EachScreenOpensFromTheListAndGivesItBack) {
  run(vram("list") + " F6 " + vram("controller") + shot("controller") + " DOWN DOWN " + vram("controller_moved") +
      shot("controller_moved") + " ESC " + vram("after_controller") + " F7 " + vram("devices") + shot("devices") +
      " UP " + vram("devices_moved") + " ESC " + vram("after_devices") + " F8 " + vram("setup") + shot("setup") +
      " DOWN " + vram("setup_moved") + " ESC " + vram("after_setup") + " ESC");
  const std::string list = panel_of("list");
  EXPECT_EQ(first_difference(panel_of("controller"), panel_reference(controller_layout(CONTROLLER_AT_START, 0))), "");
  EXPECT_EQ(first_difference(panel_of("controller_moved"), panel_reference(controller_layout(CONTROLLER_AT_START, 2))),
            "");
  EXPECT_EQ(first_difference(panel_of("devices"), panel_reference(devices_layout(DEVICES_AT_START, 0))), "");
  EXPECT_EQ(first_difference(panel_of("devices_moved"), panel_reference(devices_layout(DEVICES_AT_START, 7))), "");
  EXPECT_EQ(first_difference(panel_of("setup"), panel_reference(setup_layout(SETUP_AT_START, 0))), "");
  EXPECT_EQ(first_difference(panel_of("setup_moved"), panel_reference(setup_layout(SETUP_AT_START, 1))), "");
  for (const char* after : {"after_controller", "after_devices", "after_setup"})
    EXPECT_EQ(first_difference(panel_of(after), list), "") << after;
}

TEST_F(PanelHeadless, SwitchingAmongTheScreensEndsOnTheList) {
  run(vram("list") + " F6 F7 F8 F6 F8 F7 F6 " + vram("controller") + " RETURN " + vram("back") + " ESC");
  EXPECT_EQ(first_difference(panel_of("controller"), panel_reference(controller_layout(CONTROLLER_AT_START, 0))), "");
  EXPECT_EQ(first_difference(panel_of("back"), panel_of("list")), "");
}

TEST_F(PanelHeadless, OptionL120OpensTheSetUpWithLoop120) {
  options.program_args = {"L120"};
  run("F8 " + vram("setup") + " ESC ESC");
  EXPECT_EQ(first_difference(panel_of("setup"), panel_reference(setup_layout({"Select", "120", "ON"}, 0))), "");
}

// File sort off: the list on the screen stays sorted until the next scan (here the
// drive chosen again with keypad 1), which keeps the directory's order.
TEST_F(PanelHeadless, FileSortOffActsAtTheNextScan) {
  run(vram("list") + " F8 UP RIGHT " + vram("setup") + " RETURN " + vram("back") + " KP1 " + vram("rescanned") +
      " ESC");
  EXPECT_EQ(first_difference(panel_of("setup"), panel_reference(setup_layout({"Select", "001", "OFF"}, 2))), "");
  EXPECT_EQ(first_difference(panel_of("back"), panel_of("list")), "");
  EXPECT_NE(panel_of("rescanned"), panel_of("list"));
  std::vector<std::string> listed;
  for (uint16_t i = 0; i < filelist::file_list.count; ++i) listed.push_back(filelist::file_list.entries[i].name);
  EXPECT_EQ(listed, (std::vector<std::string>{"CHARLIE.MDX", "ALPHA.MDX", "BRAVO.MDX"}));
}

}  // namespace
}  // namespace screens
