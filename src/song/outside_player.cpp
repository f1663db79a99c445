/*
 * Composes a player command line, passes it to the interpreter that COMSPEC names, and surrounds
 * that call with paired steps: the hook, PCM state and screen given up before it are set up again
 * after it.
 */
#include "song/outside_player.h"

#include <algorithm>
#include <cstring>

#include "app/main_loop.h"
#include "display/graphics.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "filelist/list_page.h"
#include "runtime/dos.h"
#include "screens/now_playing.h"

namespace song {
namespace {

constexpr char PLAYER_COMMAND[] = "KMXP -N ";
constexpr size_t COMMAND_BYTES = 21;  // the command, a name of 8.3 and the NUL
constexpr size_t COMSPEC_BYTES = 128;

// The interpreter's tail: the switch character, "c", then the line.
void interpreter_tail(const char* line, char* tail) {
  tail[0] = char(runtime::dos::switch_char());
  tail[1] = 'c';
  tail[2] = ' ';
  std::strcpy(tail + 3, line);
}

}  // namespace

void run_outside_player(const char* kdd_name, uint16_t index, uint16_t count, uint16_t page_start,
                        uint16_t page_end) {
  char line[COMMAND_BYTES] = {};
  std::strcpy(line, PLAYER_COMMAND);
  // Leaves 21 - 1 - 8 = 12 characters, exactly a full 8.3 name; a longer one is cut, still
  // NUL-terminated.
  std::strncat(line, kdd_name, COMMAND_BYTES - 1 - std::strlen(line));

  drivers::mxdrv_suspend_hook();
  drivers::pcm_set_state(app::kept_pcm_state);
  display::clear_graphics(display::COLOUR_BLACK);

  char comspec[COMSPEC_BYTES];
  // When the lookup fails the player is skipped, but the restoring steps below still run.
  if (runtime::dos::get_env("COMSPEC", comspec, sizeof comspec)) {
    char tail[3 + COMMAND_BYTES];
    interpreter_tail(line, tail);
    runtime::dos::exec(comspec, tail);
  }

  screens::draw_main_screen();
  display::graphics_show();
  drivers::pcm_set_state({1, 1});
  drivers::mxdrv_resume_hook();
  // A short last page is capped: page_end 40 with count 33 gives 33.
  filelist::draw_page(page_start, std::min(page_end, count));
  filelist::draw_cursor(index);
}

}  // namespace song
