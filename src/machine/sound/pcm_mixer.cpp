/*
 * Mixes the voices into an interleaved float buffer. play() fills a voice's current playback and
 * moves a note still sounding there to the tail, where it fades out under the new one. generate()
 * adds up both playbacks of each voice and then applies the output gains. Ramps advance only as
 * frames are rendered, so a stop or volume change takes effect during the following generate()
 * calls; a playback that has ended or faded is reset there and releases its samples.
 */
#include "machine/sound/pcm_mixer.h"

#include <algorithm>
#include <cmath>

namespace machine::sound {
namespace {

bool valid(int voice) { return voice >= 0 && voice < PCM_VOICES; }

}  // namespace

// Any `bits` other than 8 is read as 16-bit. An 8-bit value is scaled to the 16-bit range, so 0x80
// becomes -32768 and 0x7F becomes 32512.
PcmSamples decode_pcm(std::span<const uint8_t> data, int bits) {
  auto samples = std::make_shared<std::vector<int16_t>>();
  if (bits == 8) {
    samples->reserve(data.size());
    for (uint8_t byte : data) samples->push_back(int16_t(int8_t(byte) * 256));
  } else {
    samples->reserve(data.size() / 2);
    for (size_t i = 0; i + 1 < data.size(); i += 2) samples->push_back(int16_t(data[i] | data[i + 1] << 8));
  }
  return samples;
}

float pcm8_volume_gain(uint8_t volume) {
  if (volume == 0) return 0;
  // Four steps double the gain: 8 gives 1, 12 gives 2, 4 gives 0.5. Volumes above 15 count as 15.
  return float(std::exp2((std::min<uint8_t>(volume, 15) - PCM_UNITY_VOLUME) / 4.0));
}

PcmMixer::PcmMixer() = default;

bool PcmMixer::sounding(const Playback& playback) {
  return playback.samples && playback.position < playback.end;
}

void PcmMixer::fade_out(Playback& playback) {
  playback.stopping = true;
  playback.left.move_to(0, RAMP_FRAMES);
  playback.right.move_to(0, RAMP_FRAMES);
}

void PcmMixer::set_gains(Voice& voice, bool ramp) {
  float gain = pcm8_volume_gain(voice.volume);
  float left = voice.pan & 1 ? gain : 0.0f;
  float right = voice.pan & 2 ? gain : 0.0f;
  Playback& p = voice.current;
  if (ramp) {
    p.left.move_to(left, RAMP_FRAMES);
    p.right.move_to(right, RAMP_FRAMES);
  } else {
    p.left.jump(left);
    p.right.jump(right);
  }
}

void PcmMixer::play(int voice, PcmSamples samples, uint8_t volume, uint8_t pan, uint8_t speed, size_t frames) {
  if (!valid(voice)) return;
  Voice& v = voices_[size_t(voice)];
  if (sounding(v.current) && !v.current.stopping) {
    v.tail = std::move(v.current);
    fade_out(v.tail);
  }
  v.current = Playback{};
  // Taken before `samples` is moved from below. A null sample gives an end of 0, so the voice
  // stays silent.
  size_t size = samples ? samples->size() : 0;
  v.current.end = frames == 0 ? size : std::min(frames, size);
  v.current.speed = speed == 0 ? PCM_UNITY_SPEED : speed;
  v.current.samples = std::move(samples);
  // Volume and pan must be stored before set_gains(), which reads them from the voice.
  v.volume = volume;
  v.pan = pan;
  // The sample's own first value starts the note, as on the board.
  set_gains(v, false);
}

void PcmMixer::stop(int voice) {
  if (valid(voice) && sounding(voices_[size_t(voice)].current)) fade_out(voices_[size_t(voice)].current);
}

void PcmMixer::set_volume(int voice, uint8_t volume) {
  if (!valid(voice)) return;
  Voice& v = voices_[size_t(voice)];
  v.volume = volume;
  // A note that is fading out keeps its fade; a new ramp here would pull its gain back up.
  if (!v.current.stopping) set_gains(v, true);
}

void PcmMixer::set_pan(int voice, uint8_t pan) {
  if (!valid(voice)) return;
  Voice& v = voices_[size_t(voice)];
  v.pan = pan;
  if (!v.current.stopping) set_gains(v, true);
}

void PcmMixer::set_output_gain(float left, float right) {
  output_left_.move_to(std::max(left, 0.0f), RAMP_FRAMES);
  output_right_.move_to(std::max(right, 0.0f), RAMP_FRAMES);
}

bool PcmMixer::playing(int voice) const {
  return valid(voice) && sounding(voices_[size_t(voice)].current) && !voices_[size_t(voice)].current.stopping;
}

void PcmMixer::mix(Playback& playback, float* stereo, size_t frames) {
  if (!sounding(playback)) return;
  if (playback.speed != PCM_UNITY_SPEED) {
    mix_slow(playback, stereo, frames);
  } else {
    const std::vector<int16_t>& data = *playback.samples;
    size_t count = std::min(frames, playback.end - playback.position);
    const int16_t* in = data.data() + playback.position;
    // With both gains at rest they are constant for the whole block, so the loop need not step the
    // ramps.
    if (!playback.left.moving() && !playback.right.moving()) {
      float left = playback.left.value();
      float right = playback.right.value();
      for (size_t i = 0; i < count; ++i) {
        stereo[2 * i] += left * in[i];
        stereo[2 * i + 1] += right * in[i];
      }
    } else {
      for (size_t i = 0; i < count; ++i) {
        stereo[2 * i] += playback.left.next() * in[i];
        stereo[2 * i + 1] += playback.right.next() * in[i];
      }
    }
    playback.position += count;
  }
  // fade_out() aims both ramps at 0, so once a stopping playback's ramps rest it is silent and can
  // be dropped before its sample ends.
  bool faded = playback.stopping && !playback.left.moving() && !playback.right.moving();
  if (faded || !sounding(playback)) playback = Playback{};
}

// Needs a sounding playback, as mix() ensures: with an end of 0, `last` would wrap around. At
// speed 6, samples 100 and 200 come out as 100, 150, 200, the fraction going 0, 6, 0.
void PcmMixer::mix_slow(Playback& playback, float* stereo, size_t frames) {
  const int16_t* data = playback.samples->data();
  size_t last = playback.end - 1;
  for (size_t i = 0; i < frames && playback.position <= last; ++i) {
    float from = data[playback.position];
    // The final sample has no successor within the note, so it is held instead of reading past the
    // end.
    float to = playback.position < last ? data[playback.position + 1] : from;
    float value = from + (to - from) * float(playback.fraction) / float(PCM_UNITY_SPEED);
    stereo[2 * i] += playback.left.next() * value;
    stereo[2 * i + 1] += playback.right.next() * value;
    unsigned moved = playback.fraction + playback.speed;
    playback.position += moved / PCM_UNITY_SPEED;
    playback.fraction = uint8_t(moved % PCM_UNITY_SPEED);
  }
}

void PcmMixer::generate(float* stereo, size_t frames) {
  std::fill(stereo, stereo + 2 * frames, 0.0f);
  for (Voice& voice : voices_) {
    mix(voice.tail, stereo, frames);
    mix(voice.current, stereo, frames);
  }
  // The output ramps step once per frame, after the voices are summed, so they move on even while
  // no voice sounds.
  for (size_t i = 0; i < frames; ++i) {
    stereo[2 * i] *= output_left_.next();
    stereo[2 * i + 1] *= output_right_.next();
  }
}

}  // namespace machine::sound
