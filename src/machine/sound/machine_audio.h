#pragma once
// The machine's sound: a mixer fed with what the drivers do to the sound devices at
// the virtual time they do it (MXDRV's register writes to the OPM and the SSG, ZINDO's
// notes on the PCM voices and its output levels, the end of a fade), rendered up to
// the machine's present. The front ends take it from here: the WAV file, the window's
// audio device.
//
// MXDRV folds the part's volume, the fade and its SSG attenuation into what it writes
// and writes nothing for a part on device 0, so what it writes is what sounds. ZINDO's
// samples are decoded at their first note and forgotten when ZINDO replaces or drops
// them. A fade that runs out silences the whole output until the next song starts, so
// nothing of the stopped song's release is left.
//
// Nothing of this is made until someone asks for sound (Machine::audio()), and nothing
// is rendered until a sink is attached.

#include <map>
#include <memory>

#include "machine/machine.h"
#include "machine/sound/mixer.h"

namespace machine::sound {

class MachineAudio {
 public:
  static constexpr Nanoseconds RENDER_PERIOD_NS = 20 * NS_PER_MS;
  // A fade that has run out takes the rest away over this time.
  static constexpr Nanoseconds FADED_OUT_NS = 20 * NS_PER_MS;

  explicit MachineAudio(Machine& machine);
  ~MachineAudio();
  MachineAudio(const MachineAudio&) = delete;
  MachineAudio& operator=(const MachineAudio&) = delete;

  Mixer& mixer() { return state_->mixer; }
  // Renders every 48 kHz frame before the machine's present time.
  void render(const Mixer::Sink& sink);
  // From now on renders into `sink` each `period_ns` of virtual time, until detached.
  void attach(Mixer::Sink sink, Nanoseconds period_ns = RENDER_PERIOD_NS);
  // Renders up to the present into the attached sink, then lets it go.
  void detach();

 private:
  // What the drivers' listeners feed. They hold it weakly: they go quiet when this
  // object goes, and the drivers outlive it.
  struct State {
    Mixer mixer;
    zindo::Zindo* zindo = nullptr;
    std::map<int, PcmSamples> samples;  // decoded, by slot
  };

  void subscribe();
  void render_period();

  Machine& machine_;
  std::shared_ptr<State> state_;
  Mixer::Sink sink_;
  Nanoseconds period_ns_ = RENDER_PERIOD_NS;
  std::optional<Clock::EventId> render_event_;
};

}  // namespace machine::sound
