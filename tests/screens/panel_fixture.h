#pragma once
// A machine with MXDRV and ZINDO on which the selector's panel code runs: the drivers
// found and their work areas taken as the main loop's entry takes them, the panel's
// state as a fresh run has it.

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "display/graphics.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "host/capture.h"
#include "screens/device_assignment.h"
#include "screens/meters.h"
#include "screens/now_playing.h"
#include "screens/part_state.h"
#include "song/song_info.h"
#include "machine/machine.h"
#include "machine/pc98/graphics.h"
#include "support/run_on.h"
#include "support/screen.h"

namespace screens {

class PanelTest : public test_support::ScreenTest {
 protected:
  using ScreenTest::ScreenTest;

  // Runs `body` with the drivers bound, as within the main loop.
  void run(const std::function<void()>& body) {
    draw([&] {
      bind_drivers();
      body();
    });
  }

  // The main loop's entry as far as the panel is concerned, then the main screen.
  void start(const char* title = "", const char* bank = "") {
    run([&] {
      part_on = 0xFF;
      shown_tempo = 0;
      bench_passes = 0;
      shown_bench = 0;
      std::strcpy(song::song_info.title, title);
      std::strcpy(song::song_info.bank_name, bank);
      read_device_table();
      draw_main_screen();
      display::graphics_show();
    });
  }

  // With HERVO_KEEP_SCREENSHOTS naming a folder, the screen as it stands is written
  // there as a PNG file, to look at.
  void keep_screenshot(const char* name) {
    if (const char* folder = std::getenv("HERVO_KEEP_SCREENSHOTS"))
      host::write_screenshot(machine, std::string(folder) + "/" + name);
  }

  // The drivers found as start-up finds them, their work areas as the main loop's
  // entry takes them.
  static void bind_drivers() {
    drivers::mxdrv_version();
    drivers::mxdrv_work = drivers::mxdrv_work_area();
    drivers::zindo_version = drivers::pcm_version();
    drivers::pcm_work = drivers::pcm_work_area();
  }
};

}  // namespace screens

namespace screens {

// The colour numbers of a rectangle, as ScreenTest::picture gives them, of a text
// drawn on its own: a fresh machine, the screen in colour 1, read-modify-write mode.
inline std::string reference_picture(const std::function<void()>& drawing, int x_from, int y_from, int x_to,
                                     int y_to) {
  machine::Machine m{machine::MachineConfig{}};
  test_support::run_on(m, [&] {
    display::graphics_setup();
    display::clear_graphics(display::COLOUR_BACKGROUND);
    display::grcg_mode(display::GRCG_READ_MODIFY_WRITE);
    drawing();
  });
  std::string out;
  for (int y = y_from; y < y_to; ++y) {
    for (int x = x_from; x < x_to; ++x) out += char('a' + m.graphics().colour(x, y));
    out += '\n';
  }
  return out;
}

}  // namespace screens
