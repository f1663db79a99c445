#include "machine/pc98/crtc.h"

namespace machine::pc98 {

Crtc::Crtc(IoBus& io, Clock& clock, Pic& pic) : clock_(clock), pic_(pic), first_ns_(clock.now_ns()) {
  io.claim(PORT_CRTC_VSYNC_ARM, this, nullptr, [](void* crtc, uint8_t) { static_cast<Crtc*>(crtc)->armed_ = true; });
  schedule_next();
}

void Crtc::schedule_next() {
  // Each frame's time from the frame count, so the fraction of a nanosecond per frame
  // never adds up to drift.
  uint64_t frame = frames_ + 1;
  Nanoseconds at_ns = first_ns_ + (frame / VSYNC_HZ_X100) * VSYNC_PERIOD_NUMERATOR +
                      (frame % VSYNC_HZ_X100) * VSYNC_PERIOD_NUMERATOR / VSYNC_HZ_X100;
  clock_.schedule_at(at_ns, [this] { vertical_sync(); });
}

void Crtc::vertical_sync() {
  ++frames_;
  if (armed_) {
    armed_ = false;
    pic_.raise(IRQ_VSYNC);
  }
  schedule_next();
}

}  // namespace machine::pc98
