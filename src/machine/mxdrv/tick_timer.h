#pragma once
// The driver's tick: Timer B of the OPM, counted on the virtual clock. Each overflow
// raises the sound IRQ; the period is 1024 × (256 − B) clocks of the 4 MHz chip, that
// is (256 − B) × 256 µs (Timer B 200: 14.336 ms, 69.75 ticks a second).

#include <cstdint>
#include <functional>

#include "machine/core/clock.h"

namespace machine::mxdrv {

constexpr Nanoseconds TIMER_B_STEP_NS = 256'000;

constexpr Nanoseconds timer_b_period_ns(uint8_t timer_b) { return TIMER_B_STEP_NS * (256u - timer_b); }

class TickTimer {
 public:
  TickTimer(Clock& clock, std::function<void()> overflow);
  ~TickTimer();
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

  void start(uint8_t timer_b);
  void stop();
  bool running() const { return event_ != 0; }
  uint8_t timer_b() const { return timer_b_; }

  // A new value counts from the last overflow: the driver sets it inside the tick that
  // overflow started, so the period after that tick already has it.
  void set_timer_b(uint8_t timer_b);

 private:
  void schedule();

  Clock& clock_;
  std::function<void()> overflow_;
  uint8_t timer_b_ = 0;
  Nanoseconds period_start_ns_ = 0;
  Clock::EventId event_ = 0;
};

}  // namespace machine::mxdrv
