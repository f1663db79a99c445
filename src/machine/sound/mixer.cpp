#include "machine/sound/mixer.h"

#include <algorithm>
#include <cmath>

#include "machine/sound/soft_limit.h"

namespace machine::sound {
namespace {

// 62,500 -> 48,000: flat to about 18 kHz, 86 dB down from 24 kHz, where the output's
// Nyquist frequency folds everything above back into the audible band.
constexpr ResamplerDesign FM_DESIGN{OPM_SAMPLE_RATE_HZ, OUTPUT_RATE_HZ, 21'000.0, 64, 8.6};
// 16,540 -> 48,000: flat to about 6.5 kHz, 80 dB down at the input's Nyquist
// frequency, where the images of the lower rate begin.
constexpr ResamplerDesign PCM_DESIGN{PCM_SAMPLE_RATE_HZ, OUTPUT_RATE_HZ, 7'400.0, 48, 7.9};

// The two paths in output units per unit of their sources. The whole mix stands 6 dB
// below the sources' own scale: the OPM at its full 16-bit swing and a full-scale
// drum fit side by side. A PCM sample as stored sounds at the level the FM path gives
// the same value, so full-scale PCM stands 12 dB above one full carrier (8168).
constexpr float FM_GAIN = 0.5f;
constexpr float PCM_GAIN = 0.5f;

}  // namespace

void MasterGain::fade_out(uint64_t frames) {
  fade_frames_ = std::max<uint64_t>(frames, 1);
  fade_done_ = 0;
  faded_out_ = false;
  restore_.jump(1);
}

void MasterGain::restore() {
  float now = faded_out_ ? 0.0f
              : fade_frames_ ? std::pow(1.0f - float(fade_done_) / float(fade_frames_), 3.0f)
                             : restore_.value();
  fade_frames_ = 0;
  faded_out_ = false;
  restore_.jump(now);
  restore_.move_to(1, MUTE_RAMP_FRAMES);
}

void MasterGain::set_muted(bool muted) { mute_.move_to(muted ? 0.0f : 1.0f, MUTE_RAMP_FRAMES); }

void MasterGain::apply(float* stereo, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    float gain = mute_.next() * restore_.next();
    if (faded_out_) {
      gain = 0;
    } else if (fade_frames_) {
      // A cubic curve: close to even steps in loudness, and exactly 0 at the end.
      float left = 1.0f - float(fade_done_) / float(fade_frames_);
      gain *= left * left * left;
      if (++fade_done_ >= fade_frames_) faded_out_ = true;
    }
    stereo[2 * i] *= gain;
    stereo[2 * i + 1] *= gain;
  }
}

Mixer::Mixer()
    : opm_(OPM_SAMPLE_RATE_HZ),
      ssg_(OPM_SAMPLE_RATE_HZ, OPM_SAMPLE_RATE_HZ),
      pcm_(PCM_SAMPLE_RATE_HZ),
      fm_gain_(OPM_SAMPLE_RATE_HZ, 1.0f),
      master_(OUTPUT_RATE_HZ),
      fm_resampler_(FM_DESIGN),
      pcm_resampler_(PCM_DESIGN) {
  auto lead = size_t(std::lround(pcm_resampler_.delay_output_frames() - fm_resampler_.delay_output_frames()));
  fm_held_.assign(2 * lead, 0.0f);
}

void Mixer::fade_out(Nanoseconds time_ns, Nanoseconds duration_ns) {
  uint64_t frames = samples_before(duration_ns, OUTPUT_RATE_HZ);
  master_.at(time_ns, [frames](MasterGain& gain) { gain.fade_out(frames); });
}

void Mixer::restore(Nanoseconds time_ns) {
  master_.at(time_ns, [](MasterGain& gain) { gain.restore(); });
}

void Mixer::set_muted(Nanoseconds time_ns, bool muted) {
  master_.at(time_ns, [muted](MasterGain& gain) { gain.set_muted(muted); });
}

void Mixer::set_fm_gain(Nanoseconds time_ns, float gain) {
  fm_gain_.at(time_ns, [gain](Ramp& ramp) { ramp.move_to(std::max(gain, 0.0f), FM_GAIN_RAMP_FRAMES); });
}

void Mixer::render_until(Nanoseconds time_ns, const Sink& sink) {
  uint64_t target = samples_before(time_ns, OUTPUT_RATE_HZ);
  while (master_.frames_rendered() < target) {
    render_chunk(size_t(std::min<uint64_t>(CHUNK_FRAMES, target - master_.frames_rendered())), sink);
  }
}

void Mixer::render_chunk(size_t frames, const Sink& sink) {
  size_t fm_inputs = fm_resampler_.input_needed(frames);
  opm_frames_.resize(2 * fm_inputs);
  ssg_frames_.resize(2 * fm_inputs);
  fm_frames_.resize(2 * fm_inputs);
  opm_.render(fm_inputs, opm_frames_.data());
  ssg_.render(fm_inputs, ssg_frames_.data());
  for (size_t i = 0; i < 2 * fm_inputs; ++i) fm_frames_[i] = float(opm_frames_[i]) + float(ssg_frames_[i]);
  fm_gain_.run(fm_inputs, [&](size_t offset, size_t count) {
    Ramp& gain = fm_gain_.source();
    if (!gain.moving() && gain.value() == 1.0f) return;
    float* frames = fm_frames_.data() + 2 * offset;
    for (size_t i = 0; i < count; ++i) {
      float g = gain.next();
      frames[2 * i] *= g;
      frames[2 * i + 1] *= g;
    }
  });
  fm_resampler_.push(fm_frames_);

  size_t pcm_inputs = pcm_resampler_.input_needed(frames);
  pcm_frames_.resize(2 * pcm_inputs);
  pcm_.render(pcm_inputs, pcm_frames_.data());
  pcm_resampler_.push(pcm_frames_);

  size_t held = fm_held_.size();
  fm_held_.resize(held + 2 * frames);
  fm_resampler_.pull(fm_held_.data() + held, frames);
  fm_out_.assign(fm_held_.begin(), fm_held_.begin() + long(2 * frames));
  fm_held_.erase(fm_held_.begin(), fm_held_.begin() + long(2 * frames));
  pcm_out_.resize(2 * frames);
  pcm_resampler_.pull(pcm_out_.data(), frames);
  for (size_t i = 0; i < 2 * frames; ++i) fm_out_[i] = FM_GAIN * fm_out_[i] + PCM_GAIN * pcm_out_[i];
  master_.run(frames, [&](size_t offset, size_t count) { master_.source().apply(fm_out_.data() + 2 * offset, count); });

  out_.resize(2 * frames);
  for (size_t i = 0; i < 2 * frames; ++i) out_[i] = int16_t(std::lrint(soft_limit(fm_out_[i])));
  sink(out_);
}

}  // namespace machine::sound
