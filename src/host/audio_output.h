#pragma once
// The window's sound: the default SDL audio device at 48 kHz, 16-bit stereo, fed by a
// FrameSource that the device's own thread pulls from.

#include <SDL_audio.h>

#include <cstdint>
#include <span>
#include <string>

namespace host {

constexpr int AUDIO_RATE_HZ = 48'000;
constexpr int AUDIO_CHANNELS = 2;

// Where the device's frames come from. pull() runs on the audio thread and must fill
// the whole span: left, right, left, right, ...
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual void pull(std::span<int16_t> stereo) = 0;
};

class AudioOutput {
 public:
  // Opens the default device and starts it; on failure nothing plays and error() says
  // why on one line, naming --mute.
  explicit AudioOutput(FrameSource& source);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool playing() const { return device_ != 0; }
  const std::string& error() const { return error_; }

 private:
  static void callback(void* self, uint8_t* stream, int bytes);

  FrameSource& source_;
  SDL_AudioDeviceID device_ = 0;
  std::string error_;
};

}  // namespace host
