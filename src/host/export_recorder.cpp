#include "host/export_recorder.h"

#include <algorithm>
#include <cmath>

#include "host/export_file.h"
#include "machine/core/output_file.h"
#include "machine/core/sjis.h"
#include "machine/mxdrv/tick_timer.h"
#include "machine/sound/machine_audio.h"

namespace host {
namespace {

using machine::Nanoseconds;
using machine::mxdrv::PlayEvent;

// One level step after level 62 ends the fade: 63 steps from its start.
constexpr uint32_t FADE_STEPS = 63;
// Speeds 0 to 254 give steps 2 to 129 ticks apart; FFh asks for the work area's speed.
constexpr uint32_t STEP_TICKS_MIN = 2;
constexpr uint32_t STEP_TICKS_MAX = 129;
constexpr Nanoseconds RENDER_PERIOD_NS = 20 * machine::NS_PER_MS;

uint32_t step_ticks(uint8_t speed) { return speed / 2u + 2; }

}  // namespace

uint8_t fader_speed_for(Nanoseconds fade_ns, uint8_t timer_b) {
  double steps = double(fade_ns) / double(FADE_STEPS * machine::mxdrv::timer_b_period_ns(timer_b));
  auto ticks = uint32_t(std::clamp(std::lround(steps), long(STEP_TICKS_MIN), long(STEP_TICKS_MAX)));
  return uint8_t(2 * (ticks - STEP_TICKS_MIN));
}

Nanoseconds fade_length_ns(uint8_t speed, uint8_t timer_b) {
  return FADE_STEPS * step_ticks(speed) * machine::mxdrv::timer_b_period_ns(timer_b);
}

ExportRecorder::ExportRecorder(machine::Machine& machine, Plan plan, std::ostream& progress, Terminal terminal)
    : machine_(machine),
      driver_(*machine.mxdrv()),
      plan_(std::move(plan)),
      progress_out_(progress),
      terminal_(std::move(terminal)),
      self_(std::make_shared<ExportRecorder*>(this)) {
  // The sound hears the drivers from here on, so nothing of the song is missed.
  machine_.audio();
  std::weak_ptr<ExportRecorder*> weak = self_;
  driver_.add_play_listener([weak](const PlayEvent& event) {
    if (std::shared_ptr<ExportRecorder*> self = weak.lock()) (*self)->on_play(event);
  });
}

ExportRecorder::~ExportRecorder() {
  if (render_event_) machine_.clock().cancel(*render_event_);
}

void ExportRecorder::on_play(const PlayEvent& event) {
  if (begun_ && event.kind == PlayEvent::STARTED) return;
  switch (event.kind) {
    case PlayEvent::STARTED:
      // A later start (KMXP plays the song a KDD file names again) is the one heard.
      start_ns_ = event.time_ns;
      pass_ns_ = event.time_ns;
      fade_end_ns_.reset();
      end_ns_.reset();
      passes_ = 0;
      fading_ = false;
      return;
    case PlayEvent::PASSED:
      return passed(event.time_ns);
    case PlayEvent::ENDED:
    case PlayEvent::FADED_OUT:
      return end_at(event.time_ns);
  }
}

// In the tick of the pass: the fade called now begins with the next tick, as the
// driver's fade call between two ticks does.
void ExportRecorder::passed(Nanoseconds time_ns) {
  pass_length_ns_ = time_ns - pass_ns_.value_or(time_ns);
  pass_ns_ = time_ns;
  passes_ = driver_.sequencer().loop_count();
  if (fading_ || end_ns_ || passes_ < plan_.passes) return;
  if (plan_.fade_s == 0) return end_at(time_ns);
  uint8_t timer_b = driver_.timer_b();
  uint8_t speed = fader_speed_for(plan_.fade_s * machine::NS_PER_S, timer_b);
  driver_.fade(speed);
  fading_ = true;
  fade_end_ns_ = time_ns + fade_length_ns(speed, timer_b);
}

void ExportRecorder::end_at(Nanoseconds time_ns) {
  if (end_ns_) return;
  end_ns_ = time_ns;
  if (begun_ && !failure_) schedule_end();
}

void ExportRecorder::begin() {
  begun_ = true;
  if (!start_ns_ || (!driver_.sequencer().playing() && !end_ns_)) {
    return fail(
        "the selector did not play the song (its message line says why: open the song in the window to see it)");
  }
  try {
    file_ = open_export_file(plan_.path);
  } catch (const machine::OutputError& error) {
    return fail(error.what());
  }
  bar_.emplace(progress_out_, terminal_, machine::sjis_to_utf8(driver_.title_sjis()));
  machine::sound::Mixer& mixer = machine_.audio().mixer();
  lag_ns_ =
      Nanoseconds(std::llround(mixer.delay_frames() * double(machine::NS_PER_S) / machine::sound::OUTPUT_RATE_HZ));
  // What came before the song is rendered and dropped, once it has happened.
  Nanoseconds first_ns = *start_ns_ + lag_ns_;
  machine::Clock& clock = machine_.clock();
  render_event_ = clock.schedule_at(std::max(clock.now_ns(), first_ns), [this, first_ns] {
    machine_.audio().mixer().render_until(first_ns, [](std::span<const int16_t>) {});
    render_event_ = machine_.clock().schedule_in(RENDER_PERIOD_NS, [this] { render_step(); });
  });
  if (end_ns_) schedule_end();
}

// The last frames are rendered once the song's end has passed through the mixer's lag;
// what the selector does after the end (it stops the song) comes later still.
void ExportRecorder::schedule_end() {
  machine::Clock& clock = machine_.clock();
  Nanoseconds last_ns = *end_ns_ + lag_ns_;
  clock.schedule_at(std::max(clock.now_ns(), last_ns), [this, last_ns] {
    if (failure_) return;
    render_until(last_ns);
    if (render_event_) machine_.clock().cancel(*render_event_);
    render_event_.reset();
    complete_ = true;
    if (bar_) bar_->finish(last_ns - lag_ns_ - *start_ns_);
    machine_.request_stop();
  });
}

void ExportRecorder::render_step() {
  Nanoseconds now_ns = machine_.clock().now_ns();
  if (!end_ns_ && now_ns - *start_ns_ >= EXPORT_LENGTH_MAX_NS) {
    cut_short_ = true;
    end_at(*start_ns_ + EXPORT_LENGTH_MAX_NS);
  }
  render_until(now_ns);
  show_progress();
  render_event_ = machine_.clock().schedule_in(RENDER_PERIOD_NS, [this] { render_step(); });
}

void ExportRecorder::render_until(Nanoseconds until_ns) {
  if (end_ns_) until_ns = std::min(until_ns, *end_ns_ + lag_ns_);
  machine_.audio().mixer().render_until(until_ns, [this](std::span<const int16_t> frames) { write(frames); });
}

// A file that cannot take the sound stops the run: going on would only make it shorter
// than the song.
void ExportRecorder::write(std::span<const int16_t> frames) {
  if (failure_) return;
  try {
    file_->write(frames);
  } catch (const machine::OutputError& error) {
    fail(error.what());
  }
}

void ExportRecorder::fail(std::string why) {
  failure_ = std::move(why);
  machine_.request_stop();
}

// The share of the song's time done: the passes left are taken as long as the last one,
// the fade as long as wanted until it has begun. Before the first pass has ended there
// is nothing to go by.
void ExportRecorder::show_progress() {
  if (!bar_ || !start_ns_) return;
  Nanoseconds now_ns = machine_.clock().now_ns();
  Nanoseconds done_ns = now_ns - *start_ns_;
  double fraction = 0;
  if (fade_end_ns_) {
    fraction = double(done_ns) / double(*fade_end_ns_ - *start_ns_);
  } else if (passes_ > 0) {
    Nanoseconds left_ns = (plan_.passes - std::min(passes_, plan_.passes)) * pass_length_ns_ -
                          std::min(now_ns - *pass_ns_, pass_length_ns_) + plan_.fade_s * machine::NS_PER_S;
    fraction = double(done_ns) / double(done_ns + left_ns);
  }
  bar_->update(fraction, done_ns);
}

void ExportRecorder::finish() {
  if (!file_ || failure_) return;
  file_->close();
}

}  // namespace host
