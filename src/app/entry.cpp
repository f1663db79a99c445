/*
 * Carries one result code from start to exit: the options go into the shared screen settings, the
 * two resident drivers are checked, and the main loop runs only if both pass. Around that loop,
 * interrupt hooks, work memory and the text screen are set up and then put back. The final code
 * selects the closing message and is also returned to the caller.
 */
#include "app/entry.h"

#include "app/main_loop.h"
#include "app/options.h"
#include "app/vectors.h"
#include "app/work_memory.h"
#include "display/text_screen.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "runtime/crt.h"
#include "runtime/dos.h"
#include "screens/settings.h"
#include "song/song_info.h"

namespace app {
namespace {

constexpr const char* BANNER = "HERVO version 0.1 -- MDX music selector for the PC-9801\r\n";
constexpr const char* CREDITS = "Thanks for listening.  HERVO: the HERVO developers.\r\n";

const char* closing_message(int result) {
  switch (result) {
    case RESULT_NO_MEMORY:
      return "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1.\r\n";  // メモリが足りません.
    case RESULT_NO_MXDRV:  // ＭＸＤＲＶが常駐していません.
      // The literal is split before the c because a hex escape takes in every hex digit after it,
      // so \x82c would be read as one number.
      return "\x82l\x82w\x82" "c\x82q\x82u\x82\xAA\x8F\xED\x92\x93\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.\r\n";
    case RESULT_NO_ZINDO:  // ＺＩＮＤＯが常駐していません.
      return "\x82y\x82h\x82m\x82" "c\x82n\x82\xAA\x8F\xED\x92\x93\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.\r\n";
    case RESULT_BAD_MXDRV:  // このバージョンの'MXDRV'には対応していません.
      return "\x82\xB1\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x82\xCC'MXDRV'\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5\x82\xC4"
             "\x82\xA2\x82\xDC\x82\xB9\x82\xF1.\r\n";
    case RESULT_BAD_ZINDO:  // このバージョンの'ZINDO'には対応していません.
      return "\x82\xB1\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x82\xCC'ZINDO'\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5\x82\xC4"
             "\x82\xA2\x82\xDC\x82\xB9\x82\xF1.\r\n";
    default:
      return CREDITS;
  }
}

// Decides the result of the two driver checks, in their order; RESULT_OK to go on.
int check_drivers(const Options& options, bool& dummy_needed) {
  uint16_t mxdrv = drivers::mxdrv_version();
  uint16_t zindo = drivers::pcm_version();
  dummy_needed = false;
  if (mxdrv == 0) return RESULT_NO_MXDRV;
  // This must match exactly, so 205 and 207 are both refused, while ZINDO passes from 80 upwards.
  if (mxdrv != MXDRV_SUPPORTED_VERSION) return RESULT_BAD_MXDRV;
  if (zindo == 0) {
    // The option excuses only an absent ZINDO; a resident one at version 79 is still refused
    // below.
    if (!options.no_zindo) return RESULT_NO_ZINDO;
    dummy_needed = true;
  } else if (zindo < ZINDO_LOWEST_VERSION) {
    return RESULT_BAD_ZINDO;
  }
  // Stays 0 when the dummy is to stand in.
  drivers::zindo_version = zindo;
  return RESULT_OK;
}

// Start and end sequence around the main loop, once the drivers passed.
int run(bool dummy_needed) {
  if (dummy_needed) install_zindo_dummy();
  install_break_guards();
  display::CursorPos kept_cursor = display::get_cursor_pos();
  // Holds if the allocation fails, which skips the screen steps but still reaches the restores
  // below.
  int result = RESULT_NO_MEMORY;
  if (alloc_work_memory() == 0) {
    display::hide_function_keys();
    display::clear_text_screen();
    main_loop();
    free_work_memory();
    display::show_function_keys();
    display::set_cursor_pos(kept_cursor);
    display::text_cursor_on();
    result = RESULT_OK;
  }
  // Both paths come through here, and the dummy, installed first, goes last.
  restore_stop_vector();
  if (dummy_needed) remove_zindo_dummy();
  return result;
}

}  // namespace

int selector_main(int argc, char** argv) {
  Options options;
  parse_options(argc, argv, options);
  screens::settings = {};
  // Must follow the reset above, which would otherwise wipe the loop count.
  screens::settings.loop_count = options.loop_count;
  screens::pcm16_count = options.pcm16_count;
  screens::pcm16_limited = options.pcm16_limited;
  song::song_info = {};

  bool dummy_needed = false;
  int result = check_drivers(options, dummy_needed);
  if (result == RESULT_OK) result = run(dummy_needed);

  // Printed after run, whose screen clearing would erase earlier lines.
  runtime::dos::print_string(BANNER);
  runtime::dos::print_string(closing_message(result));
  return result;
}

int selector_program() { runtime::crt_start(selector_main, "HERVO"); }

}  // namespace app
