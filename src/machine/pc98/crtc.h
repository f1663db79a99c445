#pragma once
// The CRT controller's vertical sync, 56.42 Hz in the 400-line mode.
//
// 64h  write (any value): arms one IRQ 2 (INT 0Ah) at the next vertical sync; the
//      handler writes again for the next one
//
// The sync runs from power-on for as long as the machine does, armed or not: it is
// always the next thing that can happen, so a program that polls the keyboard with no
// key waiting lets time pass frame by frame. The PIC decides whether the request is
// served (mask, interrupt flag, end of interrupt).

#include <cstdint>

#include "machine/core/clock.h"
#include "machine/core/io_bus.h"
#include "machine/core/pic.h"

namespace machine::pc98 {

constexpr uint16_t PORT_CRTC_VSYNC_ARM = 0x64;
// 56.42 Hz as a fraction: a frame lasts VSYNC_PERIOD_NUMERATOR / VSYNC_HZ_X100 ns.
constexpr uint64_t VSYNC_HZ_X100 = 5642;
constexpr uint64_t VSYNC_PERIOD_NUMERATOR = 100 * NS_PER_S;

class Crtc {
 public:
  Crtc(IoBus& io, Clock& clock, Pic& pic);

  bool armed() const { return armed_; }
  uint64_t frames() const { return frames_; }

 private:
  void schedule_next();
  void vertical_sync();

  Clock& clock_;
  Pic& pic_;
  bool armed_ = false;
  uint64_t frames_ = 0;
  Nanoseconds first_ns_ = 0;
};

}  // namespace machine::pc98
