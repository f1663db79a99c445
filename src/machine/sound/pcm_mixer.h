#pragma once
// The PCM board's voices as ZINDO plays them: eight voices of signed PCM at 16,540
// samples per second, each with a PCM8 volume and a pan, mixed to stereo.
//
// PCM8 volume 0-15: 8 is the sample as stored, each step 1.5 dB, 0 silent.
// Pan: bit 0 left, bit 1 right (0 off, 1 L, 2 R, 3 both), as on the FM channels.
// A stop, a new note over a sounding one and every volume or pan change ramp over
// RAMP_FRAMES samples instead of jumping.
// Speed: a note reads its sample at speed/12 of the sample's own rate (12 as stored,
// 6 an octave lower and twice as long), between two samples in a straight line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "machine/sound/ramp.h"

namespace machine::sound {

constexpr uint32_t PCM_SAMPLE_RATE_HZ = 16'540;
constexpr int PCM_VOICES = 8;
constexpr uint8_t PCM_UNITY_VOLUME = 8;
constexpr uint8_t PCM_UNITY_SPEED = 12;

// A sample ready to play: 16-bit values, shared by the voices playing it, so the
// driver may forget or replace its copy while they play on.
using PcmSamples = std::shared_ptr<const std::vector<int16_t>>;

// Signed PCM as stored: 16-bit little-endian (a trailing odd byte is dropped) or 8-bit.
PcmSamples decode_pcm(std::span<const uint8_t> data, int bits);

float pcm8_volume_gain(uint8_t volume);

class PcmMixer {
 public:
  static constexpr uint32_t RAMP_FRAMES = 32;  // about 2 ms

  PcmMixer();

  // Plays the first `frames` of the samples (all of them for 0) at `speed` twelfths.
  void play(int voice, PcmSamples samples, uint8_t volume, uint8_t pan = 3, uint8_t speed = PCM_UNITY_SPEED,
            size_t frames = 0);
  void stop(int voice);
  void set_volume(int voice, uint8_t volume);
  void set_pan(int voice, uint8_t pan);
  // The board's output level over all voices (ZINDO's volume pair): 1 is as stored.
  void set_output_gain(float left, float right);

  bool playing(int voice) const;

  // Renders `frames` stereo frames, left and right interleaved, in 16-bit units.
  void generate(float* stereo, size_t frames);

 private:
  struct Playback {
    PcmSamples samples;
    size_t position = 0;
    size_t end = 0;             // the samples it plays
    uint8_t speed = PCM_UNITY_SPEED;
    uint8_t fraction = 0;       // twelfths of a sample past `position`
    Ramp left;
    Ramp right;
    bool stopping = false;  // fading out; ends when the gains reach 0
  };
  struct Voice {
    Playback current;
    Playback tail;  // the note a new one cut off, fading out under it
    uint8_t volume = PCM_UNITY_VOLUME;
    uint8_t pan = 3;
  };

  static bool sounding(const Playback& playback);
  static void fade_out(Playback& playback);
  void set_gains(Voice& voice, bool ramp);
  void mix(Playback& playback, float* stereo, size_t frames);
  // A note slower than stored.
  static void mix_slow(Playback& playback, float* stereo, size_t frames);

  std::array<Voice, PCM_VOICES> voices_{};
  Ramp output_left_{1};
  Ramp output_right_{1};
};

}  // namespace machine::sound
