#include "machine/sound/ssg.h"

#include <algorithm>
#include <cmath>

namespace machine::sound {
namespace {

// The amplitude of volume 127: that of one FM carrier at full level.
constexpr float FULL_SCALE = 8168.0f;
constexpr int MDX_NOTE_A4 = 54;

bool valid(int voice) { return voice >= 0 && voice < SSG_VOICES; }

// The mean of a +1/-1 square wave over one sample, from the wave's integral (a
// triangle): the box filter keeps the harmonics above the sample rate from folding
// back at full strength.
float square_average(double phase, double step) {
  auto integral = [](double u) { return u < 0.5 ? u : 1.0 - u; };
  double end = phase + step;
  end -= std::floor(end);
  return float((integral(end) - integral(phase)) / step);
}

}  // namespace

double mdx_note_hz(int note) { return 440.0 * std::exp2((note - MDX_NOTE_A4) / 12.0); }

SsgBank::SsgBank(uint32_t sample_rate_hz) : sample_rate_hz_(sample_rate_hz) {}

void SsgBank::note_on(int voice, double frequency_hz, uint8_t volume) {
  if (!valid(voice)) return;
  Voice& v = voices_[size_t(voice)];
  set_frequency(v, frequency_hz);
  v.gain = std::min<uint8_t>(volume, 127) / 127.0f;
}

void SsgBank::note_off(int voice) {
  if (valid(voice)) voices_[size_t(voice)].gain = 0;
}

void SsgBank::set_attenuation(uint8_t attenuation) { master_gain_ = (127 - std::min<uint8_t>(attenuation, 127)) / 127.0f; }

void SsgBank::set_frequency(Voice& voice, double frequency_hz) {
  // Above the sample rate the box filter leaves only noise; such a tone is silent.
  voice.step = frequency_hz > 0 && frequency_hz < sample_rate_hz_ ? frequency_hz / sample_rate_hz_ : 0;
}

void SsgBank::write(uint8_t reg, uint8_t value) {
  if (reg >= regs_.size()) return;
  regs_[reg] = value;
  if (reg < 6) {
    write_period(reg / 2);
  } else if (reg == 7) {
    for (int voice = 0; voice < SSG_VOICES; ++voice) voices_[size_t(voice)].tone_on = !((value >> voice) & 1);
  } else if (reg >= 8 && reg <= 10) {
    int level = value & 15;
    voices_[size_t(reg - 8)].gain = level ? float(std::pow(10.0, -3.0 * (15 - level) / 20.0)) : 0.0f;
  }
}

void SsgBank::write_period(int voice) {
  int period = regs_[size_t(2 * voice)] | (regs_[size_t(2 * voice + 1)] & 15) << 8;
  set_frequency(voices_[size_t(voice)], SSG_CLOCK_HZ / (64.0 * std::max(period, 1)));
}

void SsgBank::generate(int16_t* stereo, size_t frames) {
  std::fill(stereo, stereo + 2 * frames, int16_t(0));
  for (Voice& voice : voices_) {
    if (voice.step == 0) continue;
    float amplitude = voice.tone_on ? voice.gain * master_gain_ * FULL_SCALE : 0.0f;
    for (size_t frame = 0; frame < frames; ++frame) {
      if (amplitude > 0) {
        auto sample = int16_t(std::lround(amplitude * square_average(voice.phase, voice.step)));
        stereo[2 * frame] = int16_t(stereo[2 * frame] + sample);
        stereo[2 * frame + 1] = int16_t(stereo[2 * frame + 1] + sample);
      }
      voice.phase += voice.step;
      voice.phase -= std::floor(voice.phase);
    }
  }
}

}  // namespace machine::sound
