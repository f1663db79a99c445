#pragma once
// The machine's sound: a mixer fed with every register write MXDRV makes to the OPM
// and the SSG, at the virtual time it made it, rendered on demand up to the machine's
// present. The front ends pull from it (the window's audio device, the WAV file).
//
// MXDRV folds the part's volume and its SSG attenuation (work-area byte 6) into the
// levels it writes, and writes nothing for a part on device 0, so what it writes is
// what sounds. ZINDO's PCM notes are not connected yet.

#include <memory>

#include "machine/machine.h"
#include "machine/sound/mixer.h"

namespace machine::sound {

class MachineAudio {
 public:
  explicit MachineAudio(Machine& machine);

  Mixer& mixer() { return *mixer_; }
  // Renders every 48 kHz frame before the machine's present time.
  void render(const Mixer::Sink& sink);

 private:
  Machine& machine_;
  // Shared with the drivers' listeners, which hold it weakly: they go quiet when this
  // object goes, and the drivers outlive it.
  std::shared_ptr<Mixer> mixer_;
};

}  // namespace machine::sound
