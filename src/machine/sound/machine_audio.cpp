#include "machine/sound/machine_audio.h"

#include "machine/mxdrv/mxdrv.h"

namespace machine::sound {

MachineAudio::MachineAudio(Machine& machine) : machine_(machine), mixer_(std::make_shared<Mixer>()) {
  mxdrv::Mxdrv* driver = machine.mxdrv();
  if (!driver) return;
  std::weak_ptr<Mixer> mixer = mixer_;
  driver->opm().add_listener([mixer](const mxdrv::RegisterWrite& w) {
    if (std::shared_ptr<Mixer> m = mixer.lock()) m->opm().write(w.time_ns, w.reg, w.value);
  });
  driver->ssg().add_listener([mixer](const mxdrv::RegisterWrite& w) {
    if (std::shared_ptr<Mixer> m = mixer.lock()) m->ssg().write(w.time_ns, w.reg, w.value);
  });
}

void MachineAudio::render(const Mixer::Sink& sink) { mixer_->render_until(machine_.clock().now_ns(), sink); }

}  // namespace machine::sound
