// Scans a folder as drive A: and draws the main screen's frame with the first page of
// its file list, the first song marked and the cursor box on the page's last entry
// with its title in the message line, and writes the screen as a PNG, to look at what
// the list makes of a folder.
//
//   list_preview FOLDER OUTPUT.png
#include <algorithm>
#include <iostream>

#include "display/frames.h"
#include "display/graphics.h"
#include "filelist/cursor_moves.h"
#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "filelist/scan.h"
#include "host/capture.h"
#include "machine/machine.h"

namespace {

void draw_preview() {
  using namespace filelist;
  display::graphics_setup();
  display::load_palette();
  display::clear_graphics(display::COLOUR_BACKGROUND);
  display::fill_panel(display::COLOUR_BLACK);
  display::draw_main_frame();
  scan_directory();
  draw_page(0, uint16_t(std::min<int>(PAGE_ENTRIES, file_list.count)));
  if (file_list.count == 0) return display::graphics_show();
  // The first song marked, the cursor on the last entry of the page with its title.
  for (uint16_t i = 0; i < file_list.count; ++i) {
    if (file_list.entries[i].flags & KIND_SONG) {
      file_list.entries[i].flags |= MARKED;
      show_mark(i);
      break;
    }
  }
  draw_cursor(0);
  cursor_left();
  preview_title(file_list.cursor);
  display::graphics_show();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: list_preview FOLDER OUTPUT.png\n";
    return 2;
  }
  try {
    machine::MachineConfig config;
    config.drives['A'] = argv[1];
    machine::Machine machine{config};
    machine.run_program(
        [] {
          draw_preview();
          return 0;
        },
        "");
    host::write_screenshot(machine, argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "list_preview: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
