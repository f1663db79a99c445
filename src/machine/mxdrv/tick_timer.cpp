/*
 * Keeps one clock event pending while the timer runs and renews it from inside its own callback,
 * so ticks repeat until stop cancels it.
 */
#include "machine/mxdrv/tick_timer.h"

namespace machine::mxdrv {

TickTimer::TickTimer(Clock& clock, std::function<void()> overflow) : clock_(clock), overflow_(std::move(overflow)) {}

TickTimer::~TickTimer() { stop(); }

void TickTimer::start(uint8_t timer_b) {
  stop();
  timer_b_ = timer_b;
  period_start_ns_ = clock_.now_ns();
  schedule();
}

void TickTimer::stop() {
  if (event_ != 0) clock_.cancel(event_);
  event_ = 0;
}

void TickTimer::set_timer_b(uint8_t timer_b) {
  if (timer_b == timer_b_) return;
  timer_b_ = timer_b;
  if (!running()) return;
  clock_.cancel(event_);
  schedule();
}

void TickTimer::schedule() {
  event_ = clock_.schedule_at(period_start_ns_ + timer_b_period_ns(timer_b_), [this] {
    period_start_ns_ = clock_.now_ns();
    // The next period is scheduled before the callback runs, so overflow_ can call stop or
    // set_timer_b and act on it.
    schedule();
    overflow_();
  });
}

}  // namespace machine::mxdrv
