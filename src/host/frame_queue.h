#pragma once
// The frames between the machine and the audio device: the machine's thread puts in
// what it rendered up to its present, the device's thread takes them out at 48 kHz.
// Output starts (and starts again after running dry) only once PRIME_FRAMES wait, so
// the pieces the machine renders at each refresh play as one stream; more than
// MAX_FRAMES waiting (the device running slower than the clock) drops the oldest, so
// the sound never lags far behind the screen.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

#include "host/audio_output.h"

namespace host {

class FrameQueue final : public FrameSource {
 public:
  static constexpr size_t PRIME_FRAMES = 2048;  // 43 ms
  static constexpr size_t MAX_FRAMES = 9600;    // 200 ms

  // Interleaved stereo, as the machine's mixer gives it.
  void push(std::span<const int16_t> stereo);
  void pull(std::span<int16_t> stereo) override;

  size_t frames_waiting() const;

 private:
  mutable std::mutex mutex_;
  std::deque<int16_t> samples_;
  bool playing_ = false;
};

}  // namespace host
