// Draws the main screen's frame, an error message and a text in each colour of the
// palette on a machine and writes the screen as a PNG, to look at what the drawing
// operations make of it.
//
//   display_preview OUTPUT.png
#include <cstdio>
#include <iostream>

#include "display/frames.h"
#include "display/graphics.h"
#include "display/text.h"
#include "host/capture.h"
#include "machine/machine.h"
#include "machine/pc98/graphics.h"

namespace {

constexpr int COLOURS[] = {0, 1, 2, 3, 10, 11, 12, 13, 14, 15};

void draw_preview() {
  using namespace display;
  graphics_setup();
  load_palette();
  clear_graphics(COLOUR_BACKGROUND);
  fill_panel(COLOUR_BLACK);
  draw_main_frame();
  // "PDX file not found."
  put_message(COLOUR_RED, "\x82\x6F\x82\x63\x82\x77\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9"
                          "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x2E");
  put_text(COLOUR_GREEN, 1, 43, "Now playing:");
  put_text(COLOUR_CYAN, 13, 43, "DEMO.MDX", COLOUR_BACKGROUND, 13);
  for (int k = 0; k < 8; ++k) {
    const char label[] = {char('A' + k), ' ', 'P', 'a', 'r', 't', '\0'};
    put_small_text(COLOUR_WHITE, 1, 70 + 31 * k, label);
  }
  for (int i = 0; i < 10; ++i) {
    char line[40];
    // "Colour" in half-width katakana, then the number and two kanji.
    std::snprintf(line, sizeof line, "\xB6\xD7\xB0 %2d Colour \x8A\xBF\x8E\x9A", COLOURS[i]);
    put_text(COLOURS[i], 49, 76 + 20 * i, line, i == 0 ? COLOUR_BACKGROUND : NO_BACKGROUND, 22);
  }
  draw_cursor_box(390, 75, COLOUR_GREEN);
  graphics_show();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: display_preview OUTPUT.png\n";
    return 2;
  }
  machine::Machine machine{machine::MachineConfig{}};
  machine.run_program(
      [] {
        draw_preview();
        return 0;
      },
      "");
  try {
    host::write_screenshot(machine, argv[1]);
  } catch (const host::CaptureError& error) {
    std::cerr << "display_preview: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
