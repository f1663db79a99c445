/*
 * Passes the machine's sound to a WAV file, a device ring or both through one attached callback. A
 * failed write is remembered and stops the machine; finish() detaches, closes the file, fades the
 * ring out and only then throws that failure.
 */
#include "host/run_sound.h"

#include "host/capture.h"
#include "machine/sound/machine_audio.h"

namespace host {

RunSound::RunSound(machine::Machine& machine, const std::string& wav_path, AudioRing* ring)
    : machine_(machine), ring_(ring) {
  if (!wav_path.empty()) wav_.emplace(wav_path);
  if (!listening()) return;
  // The callback holds `this`, so it must be detached before the object goes.
  machine_.audio().attach(
      [this](std::span<const int16_t> frames) {
        if (wav_ && !wav_failure_) write_wav(frames);
        if (ring_) ring_->push(frames);
      },
      ring_ ? DEVICE_PERIOD_NS : FILE_PERIOD_NS);
}

RunSound::~RunSound() {
  if (listening()) machine_.audio().detach();
}

// A file that cannot take the sound stops the run: going on would only make a file
// shorter than the run.
void RunSound::write_wav(std::span<const int16_t> frames) {
  try {
    wav_->write(frames);
  } catch (const CaptureError& error) {
    wav_failure_ = error.what();
    machine_.request_stop();
  }
}

void RunSound::finish() {
  if (!listening()) return;
  machine_.audio().detach();
  if (wav_ && !wav_failure_) {
    try {
      wav_->close();
    } catch (const CaptureError& error) {
      wav_failure_ = error.what();
    }
  }
  // With ring_ cleared as well, listening() turns false, and a second finish() or the destructor
  // does nothing.
  wav_.reset();
  mute_ring();
  if (wav_failure_) throw CaptureError(*wav_failure_);
}

void RunSound::mute_ring() {
  if (!ring_) return;
  machine::sound::MachineAudio& audio = machine_.audio();
  machine::Nanoseconds now_ns = machine_.clock().now_ns();
  machine::sound::Mixer& mixer = audio.mixer();
  mixer.set_muted(now_ns, true);
  // Frames turned into nanoseconds; the extra frame makes up for the division rounding down.
  machine::Nanoseconds ramp_ns =
      (machine::sound::MasterGain::MUTE_RAMP_FRAMES + 1) * machine::NS_PER_S / machine::sound::OUTPUT_RATE_HZ;
  mixer.render_until(now_ns + ramp_ns, [this](std::span<const int16_t> frames) { ring_->push(frames); });
  ring_ = nullptr;
}

}  // namespace host
