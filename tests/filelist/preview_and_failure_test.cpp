// The title preview in the message line, and a directory DOS cannot read.
#include <gtest/gtest.h>

#include <string>

#include "display/graphics.h"
#include "display/text.h"
#include "filelist/list_page.h"
#include "filelist/scan.h"
#include "list_fixture.h"
#include "runtime/dos.h"
#include "support/temp_folder.h"

namespace filelist {
namespace {

using namespace display;

// Runs the title preview and a scan of an unready drive on a machine whose drive A: is a temporary
// folder. The preview tests keep the message line's picture, then write the expected message with
// put_message and compare the two. The folder has to be filled before the machine is configured
// from it.
struct Folder {
  hervo::test::TempFolder folder;
  machine::MachineConfig config() {
    machine::MachineConfig c;
    c.drives['A'] = folder.str();
    c.drives['B'] = "";  // a drive without a disk
    return c;
  }
};

// Bases are built in the order they are listed and destroyed in reverse, so the folder is there
// before the screen's machine and outlasts it.
class Preview : private Folder, public test_support::ScreenTest {
 protected:
  Preview() : Folder(), ScreenTest(make_config()) {}

  machine::MachineConfig make_config() {
    // The title ends at the carriage return; the bytes from there on must not reach the message
    // line.
    folder.add_file("TUNE.MDX", std::string("Tune \x8A\xBF\r\n\x1a") + "body");
    folder.add_folder("SUB");
    return config();
  }

  void SetUp() override {
    file_list = {};
    set_entry(0, KIND_MDX, "TUNE.MDX");
    set_entry(1, KIND_DIR, "SUB");
    set_entry(2, KIND_PARENT, "<UP DIR>");
    file_list.count = 3;
    draw([] {
      graphics_setup();
      clear_graphics(COLOUR_BACKGROUND);
      put_message(COLOUR_RED, "an earlier message");
    });
  }

  std::string message_line() { return picture(0, 16, 640, 40); }
};

TEST_F(Preview, ShowsTheSongsTitleInWhite) {
  draw([] { preview_title(0); });
  const std::string shown = message_line();
  draw([] { put_message(COLOUR_WHITE, "Tune \x8A\xBF"); });
  EXPECT_EQ(shown, message_line());
}

TEST_F(Preview, ClearsTheLineForEntriesThatAreNoFiles) {
  for (uint16_t index : {1, 2}) {
    draw([&] {
      // Written anew for both entries, as the pass before leaves the line blank.
      put_message(COLOUR_RED, "an earlier message");
      preview_title(index);
    });
    const std::string shown = message_line();
    draw([] { put_message(COLOUR_WHITE, ""); });
    EXPECT_EQ(shown, message_line()) << index;
  }
}

// With the critical-error handler the main loop installs, a drive without a disk
// fails the searches at once.
TEST_F(Preview, ADriveThatIsNotReadyGivesAnEmptyList) {
  // Starts at a value the scan cannot return here, so the 0 below has to come from scan_directory.
  uint16_t count = 99;
  draw([&] {
    runtime::dos::set_critical_error_handler([](uint16_t ax, uint16_t) {
      return runtime::dos::critical_return((ax & 0x8000) ? 2 : 0);
    });
    // Drives count from 0, so 1 is B:. The handler is in place before the first search touches it.
    runtime::dos::select_drive(1);
    count = scan_directory();
  });
  EXPECT_EQ(count, 0);
  EXPECT_EQ(file_list.count, 0);
  EXPECT_STREQ(file_list.entries[0].name, ">No file<");
  EXPECT_FALSE(mdv_present);
}

}  // namespace
}  // namespace filelist
