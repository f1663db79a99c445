/*
 * Far-calls the current hook on the emulated CPU with the record registers set, unless suspended.
 */
#include "machine/mxdrv/tick_hook.h"

namespace machine::mxdrv {

void TickHook::call(FarPtr record0, uint16_t record_bytes) {
  if (suspended_) return;
  Regs regs;
  regs.ss = record0.seg;
  regs.bp = record0.off;
  regs.dx = record_bytes;
  cpu_.far_call(current_, regs);
}

}  // namespace machine::mxdrv
