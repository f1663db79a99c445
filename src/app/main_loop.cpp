#include "app/main_loop.h"

#include <cstring>

#include "display/keyboard.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "runtime/cpu.h"

namespace app {
namespace {

constexpr char OWNER_TAG[] = "HERVO";  // with its NUL: six bytes

bool quit = false;
drivers::PcmPair kept_pcm_state;

// ZINDO's work area: take the bank it holds when an earlier run left the tag, else
// write the tag.
void check_owner_tag() {
  drivers::pcm_work = drivers::pcm_work_area();
  runtime::FarPtr tag{drivers::pcm_segment, uint16_t(drivers::pcm_work + drivers::PCM_WORK_OWNER_TAG)};
  bool ours = true;
  for (uint16_t i = 0; i < sizeof OWNER_TAG; ++i) ours = ours && runtime::peek8(tag + i) == uint8_t(OWNER_TAG[i]);
  if (!ours) runtime::copy_in(tag, OWNER_TAG, sizeof OWNER_TAG);
}

void enter() {
  quit = false;
  kept_pcm_state = drivers::pcm_get_state();
  check_owner_tag();
  drivers::mxdrv_work = drivers::mxdrv_work_area();
  drivers::pcm_set_state({1, 1});
}

void leave() { drivers::pcm_set_state(kept_pcm_state); }

void pass() {
  uint16_t key = display::read_key();
  if (key == 0) return;
  display::read_shift();
  if (display::scan_code(key) == display::KEY_ESC) quit = true;
}

}  // namespace

void main_loop() {
  enter();
  while (!quit) pass();
  leave();
}

}  // namespace app
