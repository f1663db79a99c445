#pragma once
// The SSG's three square-wave voices (MXDRV's devices 9-11), rendered band-limited at
// the OPM's sample rate so they share its path to the speakers.
//
// Two ways to drive them: the voice calls (a pitch in Hz and a volume 0-127), or the
// SSG's registers as the driver writes them (PSG layout):
//   00-05  tone period of A, B, C: fine 8 bits, then coarse 4 bits;
//          f = 3,993,600 / (64 * period) Hz
//   07     --nnnttt  mixer: tone off bits, set = off (the noise bits are not emulated)
//   08-0A  ---mllll  level 0-15 in 3 dB steps, 0 silent (envelope mode m not emulated)

#include <array>
#include <cstddef>
#include <cstdint>

namespace machine::sound {

constexpr int SSG_VOICES = 3;
constexpr double SSG_CLOCK_HZ = 3'993'600.0;

// The pitch of an MDX note number (o4 a = 54 = 440 Hz, equal temperament).
double mdx_note_hz(int note);

class SsgBank {
 public:
  explicit SsgBank(uint32_t sample_rate_hz);

  // Volume 0-127, linear in amplitude; 127 is the level of a full FM carrier.
  void note_on(int voice, double frequency_hz, uint8_t volume);
  void note_off(int voice);
  // MXDRV's SSG attenuation (work-area byte 6) over every voice: 0 loudest, 127 silent.
  void set_attenuation(uint8_t attenuation);

  void write(uint8_t reg, uint8_t value);

  // Renders `frames` stereo frames (the SSG is mono, in both channels).
  void generate(int16_t* stereo, size_t frames);

 private:
  struct Voice {
    double phase = 0;  // in cycles, 0-1
    double step = 0;   // cycles per sample
    float gain = 0;    // 0-1
    bool tone_on = true;
  };

  void set_frequency(Voice& voice, double frequency_hz);
  void write_period(int voice);

  double sample_rate_hz_;
  std::array<Voice, SSG_VOICES> voices_{};
  std::array<uint8_t, 16> regs_{};
  float master_gain_ = 1;
};

}  // namespace machine::sound
