/*
 * Turns a drum kind and its parameters into 16-bit samples. synthesize() picks the generator for
 * the kind, which works out int32 values sample by sample, then scales them to the wanted peak and
 * fades the end. A generator therefore settles only the balance within its sound, not the final
 * loudness. Oscillators, decays, noise and filters carry state from one sample to the next, so
 * separate signals need separate objects.
 */
#include "pdx/drums.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "pdx/dsp.h"

namespace pdx {
namespace {

struct Kind {
  const char* name;
  DrumKind kind;
  DrumParams defaults;  // pitch, sweep, decay, length, tone, level
};

// The levels stay below half the chip's full scale: there the ADPCM steps keep up
// with the quick swings of the brighter sounds.
constexpr std::array<Kind, 8> KINDS = {{
    {"kick", DrumKind::KICK, {52, 220, 110, 420, 85, 48, 1}},
    {"snare", DrumKind::SNARE, {185, 30, 65, 320, 40, 45, 2}},
    {"hat", DrumKind::HAT, {420, 0, 16, 110, 35, 35, 3}},
    {"tom", DrumKind::TOM, {130, 60, 150, 480, 90, 46, 4}},
    {"clap", DrumKind::CLAP, {0, 0, 75, 360, 0, 43, 5}},
    {"rim", DrumKind::RIM, {1650, 0, 7, 90, 70, 40, 6}},
    {"cowbell", DrumKind::COWBELL, {560, 0, 80, 400, 100, 38, 7}},
    {"crash", DrumKind::CRASH, {450, 0, 420, 1600, 25, 36, 8}},
}};

constexpr int FADE_OUT_MS = 5;

// A voice whose pitch falls from (1 + sweep) x pitch to pitch.
class SweptSine {
 public:
  // Hertz x 10 x percent is millihertz: a kick of 52 Hz with a sweep of 220 adds 114,400 to 52,000
  // and starts at 166.4 Hz.
  SweptSine(int pitch_hz, int sweep_percent, int sweep_ms)
      : base_mhz_(int64_t(pitch_hz) * 1000), sweep_mhz_(int64_t(pitch_hz) * 10 * sweep_percent), sweep_(sweep_ms) {}
  int32_t next() {
    oscillator_.set_millihertz(base_mhz_ + ((sweep_mhz_ * sweep_.next()) >> 15));
    return oscillator_.sine_wave();
  }

 private:
  int64_t base_mhz_, sweep_mhz_;
  Decay sweep_;
  Oscillator oscillator_;
};

// Six square waves at inharmonic ratios: the metal of hats and cymbals.
class Metal {
 public:
  explicit Metal(int pitch_hz) {
    static constexpr std::array<int, 6> RATIOS_PERMILLE = {1000, 1483, 1800, 2546, 2630, 3897};
    for (size_t i = 0; i < oscillators_.size(); ++i) {
      // Hertz times permille is already millihertz: 420 x 1483 gives 622,860, about 623 Hz.
      oscillators_[i].set_millihertz(int64_t(pitch_hz) * RATIOS_PERMILLE[i]);
    }
  }
  int32_t next() {
    int32_t sum = 0;
    for (Oscillator& o : oscillators_) sum += o.square_wave();
    return sum / 6;
  }

 private:
  std::array<Oscillator, 6> oscillators_;
};

// Warmth and punch: a gentle cubic curve, 1.5x - 0.5x^3 on a full scale of 1.
int32_t saturate(int32_t x) {
  // The curve peaks at full scale and falls again beyond it, so the input is held there. Half
  // scale, 16384, becomes 24576 - 2048 = 22528.
  int64_t v = std::clamp<int64_t>(x, -32768, 32768);
  return int32_t((3 * v) / 2 - (v * v / 32768 * v / 32768) / 2);
}

int32_t mix(int32_t tone, int32_t noise, int tone_percent) {
  return (tone * tone_percent + noise * (100 - tone_percent)) / 100;
}

std::vector<int32_t> kick_or_tom(const DrumParams& p, int sweep_ms, int click_ms) {
  std::vector<int32_t> out(size_t(samples_for_ms(p.length_ms)));
  SweptSine body(p.pitch_hz, p.sweep_percent, sweep_ms);
  Decay level(p.decay_ms), click_level(click_ms);
  Noise noise(p.seed);
  OnePole click_filter(3000);
  for (int32_t& s : out) {
    // The level is applied before the curve, so the loud start is bent most and the quiet tail is
    // just raised by about half.
    int32_t tone = saturate(q15(body.next(), level.next()));
    int32_t click = q15(click_filter.low(noise.next()), click_level.next());
    s = mix(tone, click, p.tone_percent);
  }
  return out;
}

std::vector<int32_t> snare(const DrumParams& p) {
  std::vector<int32_t> out(size_t(samples_for_ms(p.length_ms)));
  SweptSine low(p.pitch_hz, p.sweep_percent, 10), high(p.pitch_hz * 178 / 100, p.sweep_percent, 10);
  // The body falls in about half the time of the rattle, by default 33 ms against 65. The + 1
  // keeps a decay of 1 from becoming 0.
  Decay tone_level(p.decay_ms / 2 + 1), noise_level(p.decay_ms);
  Noise noise(p.seed);
  OnePole high_pass(1200), low_pass(6500);
  for (int32_t& s : out) {
    // The two bodies add up to 1.5 times full scale at most, which the 2/3 brings back.
    int32_t tone = q15((low.next() + high.next() / 2) * 2 / 3, tone_level.next());
    int32_t rattle = q15(low_pass.low(high_pass.high(noise.next())), noise_level.next());
    s = mix(tone, rattle * 2, p.tone_percent);
  }
  return out;
}

std::vector<int32_t> metal_and_noise(const DrumParams& p, int high_pass_hz) {
  std::vector<int32_t> out(size_t(samples_for_ms(p.length_ms)));
  Metal metal(p.pitch_hz);
  Decay level(p.decay_ms);
  Noise noise(p.seed);
  // Two filters, as each holds the history of its own input.
  OnePole metal_filter(high_pass_hz), noise_filter(high_pass_hz);
  for (int32_t& s : out) {
    int32_t sound = mix(metal_filter.high(metal.next()), noise_filter.high(noise.next()), p.tone_percent);
    s = q15(sound, level.next());
  }
  return out;
}

// Three quick bursts of band-passed noise, then the tail of the room.
std::vector<int32_t> clap(const DrumParams& p) {
  std::vector<int32_t> out(size_t(samples_for_ms(p.length_ms)));
  // 9 ms are 140 samples, so the bursts start at 0, 140 and 280 and the tail at 420. The first
  // needs no restart, and the tail's decay is not advanced before its turn, so it too starts from
  // full level.
  const size_t burst_samples = size_t(samples_for_ms(9));
  const size_t tail_at = 3 * burst_samples;
  Decay burst(3), tail(p.decay_ms);
  Noise noise(p.seed);
  OnePole high_pass(900), low_pass(2600);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0 && i < tail_at && i % burst_samples == 0) burst.restart();
    int32_t envelope = i < tail_at ? burst.next() : tail.next();
    out[i] = q15(low_pass.low(high_pass.high(noise.next())) * 2, envelope);
  }
  return out;
}

std::vector<int32_t> rim(const DrumParams& p) {
  std::vector<int32_t> out(size_t(samples_for_ms(p.length_ms)));
  Oscillator high, low;
  high.set_millihertz(int64_t(p.pitch_hz) * 1000);
  // 0.32 of the pitch, in millihertz: 528 Hz under the default 1650.
  low.set_millihertz(int64_t(p.pitch_hz) * 320);
  Decay level(p.decay_ms), noise_level(p.decay_ms / 2 + 1);
  Noise noise(p.seed);
  OnePole high_pass(2000);
  for (int32_t& s : out) {
    int32_t tone = q15((high.sine_wave() + low.sine_wave()) / 2, level.next());
    s = mix(tone, q15(high_pass.high(noise.next()), noise_level.next()), p.tone_percent);
  }
  return out;
}

std::vector<int32_t> cowbell(const DrumParams& p) {
  std::vector<int32_t> out(size_t(samples_for_ms(p.length_ms)));
  Oscillator first, second;
  first.set_millihertz(int64_t(p.pitch_hz) * 1000);
  second.set_millihertz(int64_t(p.pitch_hz) * 1482);
  Decay strike(p.decay_ms / 4 + 1), ring(p.decay_ms);
  OnePole high_pass(400), low_pass(3000);
  for (int32_t& s : out) {
    int32_t tone = low_pass.low(high_pass.high((first.square_wave() + second.square_wave()) / 2));
    // The mean of the two falls starts at full level, drops fast with the strike, then lingers
    // with the ring from about half.
    s = q15(tone, (strike.next() + ring.next()) / 2);
  }
  return out;
}

}  // namespace

std::optional<DrumKind> drum_kind(std::string_view name) {
  for (const Kind& k : KINDS) {
    if (name == k.name) return k.kind;
  }
  return std::nullopt;
}

DrumParams default_params(DrumKind kind) {
  for (const Kind& k : KINDS) {
    if (k.kind == kind) return k.defaults;
  }
  // Reached only by a kind without a row in KINDS.
  return {};
}

std::vector<int16_t> synthesize(DrumKind kind, const DrumParams& params) {
  std::vector<int32_t> raw;
  switch (kind) {
    case DrumKind::KICK: raw = kick_or_tom(params, 22, 2); break;
    case DrumKind::TOM: raw = kick_or_tom(params, 50, 3); break;
    case DrumKind::SNARE: raw = snare(params); break;
    case DrumKind::HAT: raw = metal_and_noise(params, 5000); break;
    case DrumKind::CRASH: raw = metal_and_noise(params, 3500); break;
    case DrumKind::CLAP: raw = clap(params); break;
    case DrumKind::RIM: raw = rim(params); break;
    case DrumKind::COWBELL: raw = cowbell(params); break;
  }
  // Starts at 1 so that a silent sound does not divide by zero.
  int64_t peak = 1;
  for (int32_t s : raw) peak = std::max<int64_t>(peak, std::abs(s));
  int64_t target = 32767LL * params.level_percent / 100;
  size_t fade = std::min(raw.size(), size_t(samples_for_ms(FADE_OUT_MS)));
  std::vector<int16_t> out(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    int64_t s = int64_t(raw[i]) * target / peak;
    size_t left = raw.size() - i;
    // 5 ms are 78 samples: the factor falls from 77/78 to 0, so the last sample is silent. A
    // shorter sound fades over its whole length.
    if (left <= fade) s = s * int64_t(left - 1) / int64_t(fade);
    out[i] = int16_t(std::clamp<int64_t>(s, -32768, 32767));
  }
  return out;
}

}  // namespace pdx
