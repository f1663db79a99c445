#pragma once
// The machine's sound output: the OPM and the SSG at 62,500 samples per second, the
// PCM board at 16,540, each brought to 48 kHz stereo by a band-limited resampler,
// summed in floating point, put through the master gain (fade-out and a click-free
// mute) and a soft limit (soft_limit.h), and rounded to 16 bits.
//
// Levels: one FM carrier at full level peaks at 8168 at the chip, an SSG voice at
// volume 127 as well, a PCM sample as stored at its value. The output plays all of
// them at half that, 6 dB of headroom: the OPM's whole 16-bit swing and a full-scale
// drum together just reach full scale. The limit bends only what passes three
// quarters of it.
//
// Every source takes its changes with their virtual time (TimedSource); rendering to a
// time produces exactly the 48 kHz frames before that time, so a run's audio is as long
// as the virtual time that ran. It lags the virtual time by the PCM filter's half
// length (1.45 ms); the FM path is held back to match, so drums and notes stay together.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "machine/core/clock.h"
#include "machine/sound/opm.h"
#include "machine/sound/pcm_mixer.h"
#include "machine/sound/ramp.h"
#include "machine/sound/resampler.h"
#include "machine/sound/ssg.h"
#include "machine/sound/timed_source.h"

namespace machine::sound {

constexpr uint32_t OUTPUT_RATE_HZ = 48'000;

// The master gain after the mix: a fade-out over a given time and a short mute ramp.
class MasterGain {
 public:
  static constexpr uint32_t MUTE_RAMP_FRAMES = 240;  // 5 ms

  void fade_out(uint64_t frames);
  void restore();
  void set_muted(bool muted);
  // Scales `frames` stereo frames in place.
  void apply(float* stereo, size_t frames);

 private:
  uint64_t fade_frames_ = 0;  // 0: no fade
  uint64_t fade_done_ = 0;
  bool faded_out_ = false;
  Ramp mute_{1};
  Ramp restore_{1};
};

class Mixer {
 public:
  using Sink = std::function<void(std::span<const int16_t>)>;

  Mixer();

  TimedSource<Opm>& opm() { return opm_; }
  TimedSource<SsgBank>& ssg() { return ssg_; }
  TimedSource<PcmMixer>& pcm() { return pcm_; }

  // The master fade: from `time_ns` the output falls to silence over `duration_ns`
  // and stays silent until restored.
  void fade_out(Nanoseconds time_ns, Nanoseconds duration_ns);
  void restore(Nanoseconds time_ns);
  // Silences the output (or brings it back) over 5 ms.
  void set_muted(Nanoseconds time_ns, bool muted);
  // The level of the FM path (the OPM and the SSG) from `time_ns` on, reached over 2 ms:
  // 1 as they come. The PCM board's level is PcmMixer::set_output_gain.
  void set_fm_gain(Nanoseconds time_ns, float gain);

  // Renders every 48 kHz frame before `time_ns`, handing them to `sink` in pieces.
  void render_until(Nanoseconds time_ns, const Sink& sink);
  uint64_t frames_rendered() const { return master_.frames_rendered(); }
  // How far the output lags the virtual time, in 48 kHz frames.
  double delay_frames() const { return pcm_resampler_.delay_output_frames(); }

 private:
  static constexpr size_t CHUNK_FRAMES = 1024;
  static constexpr uint32_t FM_GAIN_RAMP_FRAMES = 125;

  void render_chunk(size_t frames, const Sink& sink);

  TimedSource<Opm> opm_;
  TimedSource<SsgBank> ssg_;
  TimedSource<PcmMixer> pcm_;
  TimedSource<Ramp> fm_gain_;
  TimedSource<MasterGain> master_;
  Resampler fm_resampler_;
  Resampler pcm_resampler_;
  std::vector<int16_t> opm_frames_;
  std::vector<int16_t> ssg_frames_;
  std::vector<float> fm_frames_;
  std::vector<float> pcm_frames_;
  std::vector<float> fm_out_;
  std::vector<float> fm_held_;  // the FM path's frames waiting to line up with the PCM's
  std::vector<float> pcm_out_;
  std::vector<int16_t> out_;
};

}  // namespace machine::sound
