#pragma once
// The way from the machine's sound to the audio device: a single-producer,
// single-consumer ring of 48 kHz stereo frames. The machine's thread pushes the frames
// it renders as its virtual time runs; the device's thread pulls them.
//
// The device starts (and starts again after running dry) only once TARGET_FRAMES wait,
// and finding more than HIGH_FRAMES at a pull it drops the oldest down to TARGET_FRAMES:
// so the sound lags the machine by 40 to 70 ms plus the device's own buffer, and a
// device clock that runs a little slower than the host's cannot make it grow.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/audio_output.h"

namespace host {

class AudioRing final : public FrameSource {
 public:
  static constexpr size_t CAPACITY_FRAMES = 8192;  // 170 ms
  static constexpr size_t TARGET_FRAMES = 1920;    // 40 ms
  static constexpr size_t HIGH_FRAMES = 3360;      // 70 ms

  AudioRing();

  // The machine's side. What does not fit is dropped.
  void push(std::span<const int16_t> stereo);
  // The device's side: fills the whole span, with silence where no frames are.
  void pull(std::span<int16_t> stereo) override;

  size_t fill_frames() const;
  // The machine's side, at the end: waits until the device has taken every frame, or
  // the time is up.
  void wait_played(std::chrono::milliseconds limit) const;

 private:
  std::vector<int16_t> frames_;
  std::atomic<uint64_t> written_{0};  // frames ever pushed; only push() moves it
  std::atomic<uint64_t> read_{0};     // frames ever pulled or dropped; only pull() moves it
  bool started_ = false;              // the device's side only
};

}  // namespace host
