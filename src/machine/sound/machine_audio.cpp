/*
 * Translates driver callbacks into changes queued on the mixer at the events' own virtual times,
 * and renders the mixer into a sink. The constructor subscribes to whichever of the two drivers
 * the machine has; the listeners share the mixer and the decoded samples through one state object.
 * Between attach and detach, a clock event that schedules itself again does the rendering.
 */
#include "machine/sound/machine_audio.h"

#include "machine/mxdrv/mxdrv.h"
#include "machine/zindo/zindo.h"

namespace machine::sound {
namespace {

using zindo::PcmEvent;

// The slot's sample as the voices play it, decoded once; null when the slot holds none.
PcmSamples sample_of(zindo::Zindo& driver, std::map<int, PcmSamples>& decoded, int slot) {
  // An empty slot is not remembered, so a sample registered there later is found at the next note.
  auto known = decoded.find(slot);
  if (known != decoded.end()) return known->second;
  const zindo::Sample* sample = driver.samples().sample(slot);
  if (!sample || !sample->registered) return nullptr;
  PcmSamples samples = decode_pcm(sample->data, sample->bits);
  decoded.emplace(slot, samples);
  return samples;
}

void set_output(Mixer& mixer, Nanoseconds time_ns, zindo::BytePair levels) {
  mixer.set_fm_gain(time_ns, zindo::output_level_gain(levels.high));
  float pcm = zindo::output_level_gain(levels.low);
  mixer.pcm().at(time_ns, [pcm](PcmMixer& p) { p.set_output_gain(pcm, pcm); });
}

}  // namespace

MachineAudio::MachineAudio(Machine& machine) : machine_(machine), state_(std::make_shared<State>()) {
  subscribe();
}

// The pending event captures this object, so it is cancelled here. Nothing is rendered: detach
// first to deliver the frames since the last period.
MachineAudio::~MachineAudio() {
  if (render_event_) machine_.clock().cancel(*render_event_);
}

void MachineAudio::subscribe() {
  std::weak_ptr<State> weak = state_;
  if (mxdrv::Mxdrv* driver = machine_.mxdrv()) {
    driver->opm().add_listener([weak](const mxdrv::RegisterWrite& w) {
      if (std::shared_ptr<State> s = weak.lock()) s->mixer.opm().write(w.time_ns, w.reg, w.value);
    });
    driver->ssg().add_listener([weak](const mxdrv::RegisterWrite& w) {
      if (std::shared_ptr<State> s = weak.lock()) s->mixer.ssg().write(w.time_ns, w.reg, w.value);
    });
    driver->add_play_listener([weak](const mxdrv::PlayEvent& e) {
      std::shared_ptr<State> s = weak.lock();
      if (!s) return;
      if (e.kind == mxdrv::PlayEvent::STARTED)
        s->mixer.restore(e.time_ns);
      else if (e.kind == mxdrv::PlayEvent::FADED_OUT)
        s->mixer.fade_out(e.time_ns, FADED_OUT_NS);
    });
  }
  zindo::Zindo* driver = machine_.zindo();
  if (!driver) return;
  state_->zindo = driver;
  // The listener is added only after this, so the volume already in force is taken here.
  set_output(state_->mixer, machine_.clock().now_ns(), driver->volume());
  driver->add_listener([weak](const PcmEvent& e) {
    std::shared_ptr<State> s = weak.lock();
    if (!s) return;
    TimedSource<PcmMixer>& pcm = s->mixer.pcm();
    switch (e.kind) {
      case PcmEvent::NOTE_ON:
        // The sample is looked up as the event arrives and kept in the change, so replacing the
        // slot before rendering gets this far does not alter the note.
        pcm.at(e.time_ns, [e, samples = sample_of(*s->zindo, s->samples, e.slot)](PcmMixer& p) {
          p.play(e.voice, samples, e.volume, e.pan, e.speed, e.frames);
        });
        break;
      case PcmEvent::NOTE_OFF:
        pcm.at(e.time_ns, [e](PcmMixer& p) { p.stop(e.voice); });
        break;
      case PcmEvent::LEVEL:
        pcm.at(e.time_ns, [e](PcmMixer& p) {
          p.set_volume(e.voice, e.volume);
          p.set_pan(e.voice, e.pan);
        });
        break;
      case PcmEvent::OUTPUT:
        set_output(s->mixer, e.time_ns, e.output);
        break;
      case PcmEvent::SAMPLE:
        if (e.slot == zindo::EVERY_SLOT)
          s->samples.clear();
        else
          s->samples.erase(e.slot);
        break;
    }
  });
}

void MachineAudio::render(const Mixer::Sink& sink) { state_->mixer.render_until(machine_.clock().now_ns(), sink); }

void MachineAudio::attach(Mixer::Sink sink, Nanoseconds period_ns) {
  // Gives an earlier sink its last frames and cancels its event, so two render events never run
  // side by side.
  detach();
  sink_ = std::move(sink);
  // A period of 0 would keep rescheduling without virtual time moving on.
  period_ns_ = std::max<Nanoseconds>(period_ns, 1);
  render_event_ = machine_.clock().schedule_in(period_ns_, [this] { render_period(); });
}

void MachineAudio::render_period() {
  render(sink_);
  render_event_ = machine_.clock().schedule_in(period_ns_, [this] { render_period(); });
}

void MachineAudio::detach() {
  if (!sink_) return;
  // Delivers the unfinished period while the sink is still held.
  render(sink_);
  if (render_event_) machine_.clock().cancel(*render_event_);
  render_event_.reset();
  sink_ = nullptr;
}

}  // namespace machine::sound
