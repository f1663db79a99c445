#pragma once
// The run's sound, for both front ends: into the WAV file that --wav names, and into
// the window's audio device through its ring. With neither the machine's sound is never
// made, so a run that nobody listens to renders nothing.

#include <optional>
#include <string>

#include "host/audio_ring.h"
#include "machine/machine.h"
#include "machine/sound/wav_writer.h"

namespace host {

class RunSound {
 public:
  // How often the sound is rendered, in virtual time: for a file, and for a device,
  // whose ring it keeps filled.
  static constexpr machine::Nanoseconds FILE_PERIOD_NS = 20 * machine::NS_PER_MS;
  static constexpr machine::Nanoseconds DEVICE_PERIOD_NS = 10 * machine::NS_PER_MS;

  // Creates the WAV file when `wav_path` is not empty (CaptureError when it cannot);
  // `ring` may be null. A write to the file that fails stops the machine.
  RunSound(machine::Machine& machine, const std::string& wav_path, AudioRing* ring);
  ~RunSound();
  RunSound(const RunSound&) = delete;
  RunSound& operator=(const RunSound&) = delete;

  // At the end of the run: everything up to the present into both, and the WAV file
  // closed and in place. The ring then gets the output muted over the mixer's ramp, so
  // the device ends without a click. Throws CaptureError when the file could not be
  // written, then or during the run.
  void finish();

 private:
  bool listening() const { return wav_ || ring_; }
  void write_wav(std::span<const int16_t> frames);
  void mute_ring();

  machine::Machine& machine_;
  std::optional<machine::sound::WavWriter> wav_;
  std::optional<std::string> wav_failure_;
  AudioRing* ring_;
};

}  // namespace host
