/*
 * Ties one virtual time to one wall time, the anchor, and measures waits from that pair.
 */
#include "host/wall_pacer.h"

#include <cstdint>

namespace host {

WallPacer::WallPacer(machine::Nanoseconds start_ns, WallTime start_wall, Now now, Wait wait)
    : now_(std::move(now)), wait_(std::move(wait)), anchor_ns_(start_ns), anchor_wall_(start_wall) {}

void WallPacer::wait_for(machine::Nanoseconds virtual_ns) {
  if (virtual_ns == UINT64_MAX) {
    wait_(IDLE_WAIT);
    return;
  }
  // The subtraction below is unsigned: a time before the anchor would wrap to a huge wait.
  if (virtual_ns < anchor_ns_) return;
  WallTime target = anchor_wall_ + std::chrono::nanoseconds(virtual_ns - anchor_ns_);
  WallTime now = now_();
  if (now > target + MAX_LAG) {
    anchor_ns_ = virtual_ns;
    anchor_wall_ = now;
    return;
  }
  // A wait can end early without input.
  while (now < target) {
    if (wait_(target - now)) return;
    now = now_();
  }
}

}  // namespace host
