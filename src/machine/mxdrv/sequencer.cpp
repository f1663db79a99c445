#include "machine/mxdrv/sequencer.h"

#include <algorithm>

namespace machine::mxdrv {

namespace {

// Attenuation of the `v` volumes 0-15.
constexpr std::array<uint8_t, 16> V_ATTENUATION = {42, 40, 37, 34, 32, 29, 26, 24, 21, 18, 16, 13, 10, 8, 5, 2};
constexpr int32_t PITCH_MAX = 0x17FF;
constexpr int32_t NOTE_TUNING = 5;
constexpr int32_t PORTAMENTO_LIMIT = (PITCH_MAX + 1) * 256;
constexpr int ATTENUATION_MAX = 127;
constexpr uint8_t PCM8_VOLUME_MAX = 15;
constexpr uint8_t PCM8_VOLUME_UNITY = 8;
// v 0 and v 15 as attenuations; between them a v step is 8/3 attenuation units.
constexpr int V0_ATTENUATION = 42;

uint16_t bit(int part) { return uint16_t(1u << part); }

}  // namespace

void Sequencer::start(SongBody body, const SongLayout& layout) {
  stop();
  body_ = body;
  voice_table_ = layout.voice_table;
  track_count_ = layout.track_count;
  pcm8_ = false;
  playing_ = true;
  ended_ = false;
  song_timer_b_ = START_TIMER_B;
  loop_count_ = 0;
  fading_ = false;
  faded_out_ = false;
  fade_level_ = 0;
  alive_ = 0;
  for (int part = 0; part < MAX_TRACKS; ++part) {
    Track& track = tracks_[size_t(part)];
    track = Track{};
    if (part >= track_count_) continue;
    track.position = layout.tracks[size_t(part)];
    track.duration_left = 1;
    if (part < TRACKS_9) {
      track.alive = true;
      alive_ |= bit(part);
    }
  }
  not_looped_ = alive_;
}

void Sequencer::stop() {
  playing_ = false;
  fading_ = false;
  for (Track& track : tracks_) {
    track.keyed = false;
    track.key_on_tick = false;
  }
  output_.reset();
}

void Sequencer::start_fade(uint8_t speed) {
  if (!playing_) return;
  fade_interval_ = uint8_t(speed / 2 + 2);
  if (!fading_) fade_countdown_ = fade_interval_;
  fading_ = true;
}

void Sequencer::tick(const MixSettings& mix) {
  if (!playing_) return;
  if (fading_ && --fade_countdown_ == 0) {
    fade_countdown_ = fade_interval_;
    if (++fade_level_ >= FADE_LAST_LEVEL) {
      faded_out_ = true;
      end_song();
      return;
    }
  }
  for (int part = 0; part < TRACKS_9; ++part) tick_track(part);
  if (pcm8_)
    for (int part = TRACKS_9; part < MAX_TRACKS; ++part) tick_track(part);

  for (int part = 0; part < MAX_TRACKS; ++part) {
    PartSound sound{pitch(part), attenuation(part), is_pcm(part) && pcm_muted(part, mix), pcm_volume(part)};
    output_.update(part, tracks_[size_t(part)], sound, mix);
  }
  if (alive_ == 0) end_song();
}

void Sequencer::tick_track(int part) {
  Track& track = tracks_[size_t(part)];
  track.key_on_tick = false;
  if (!track.alive) return;
  if (track.keyed) {
    if (track.lfo_delay_left > 0) {
      --track.lfo_delay_left;
    } else {
      track.pitch_lfo.advance();
      track.volume_lfo.advance();
    }
    track.portamento_total =
        std::clamp(track.portamento_total + track.portamento_step, -PORTAMENTO_LIMIT, PORTAMENTO_LIMIT);
  }
  if (track.sync_waiting) {
    if (!track.sync_signal) return;
    track.sync_waiting = false;
    track.sync_signal = false;
    read_commands(part);
    return;
  }
  if (track.gate_left > 0 && --track.gate_left == 0) {
    track.key_on_delay_left = 0;
    if (!track.tie_active) key_off(part);
  }
  if (track.key_on_delay_left > 0 && --track.key_on_delay_left == 0) key_on(part);
  if (track.duration_left > 0 && --track.duration_left == 0) read_commands(part);
}

void Sequencer::key_on(int part) {
  Track& track = tracks_[size_t(part)];
  track.keyed = true;
  track.key_on_tick = true;
  track.pitch_lfo.restart();
  track.volume_lfo.restart();
  track.lfo_delay_left = track.lfo_delay;
}

void Sequencer::key_off(int part) { tracks_[size_t(part)].keyed = false; }

void Sequencer::end_track(int part) {
  Track& track = tracks_[size_t(part)];
  track.alive = false;
  track.keyed = false;
  track.gate_left = 0;
  track.key_on_delay_left = 0;
  track.duration_left = 0;
  track.sync_waiting = false;
  alive_ &= uint16_t(~bit(part));
  not_looped_ &= uint16_t(~bit(part));
  if (alive_ != 0 && (not_looped_ & alive_) == 0) {
    ++loop_count_;
    not_looped_ = alive_;
  }
}

void Sequencer::track_looped(int part) {
  not_looped_ &= uint16_t(~bit(part));
  if ((not_looped_ & alive_) == 0) {
    ++loop_count_;
    not_looped_ = alive_;
  }
}

void Sequencer::enable_pcm8() {
  if (pcm8_ || track_count_ != MAX_TRACKS) return;
  pcm8_ = true;
  for (int part = TRACKS_9; part < MAX_TRACKS; ++part) {
    tracks_[size_t(part)].alive = true;
    alive_ |= bit(part);
    not_looped_ |= bit(part);
  }
}

void Sequencer::end_song() {
  ++loop_count_;
  ended_ = true;
  stop();
}

bool Sequencer::sequenced(int part) const {
  if (part >= track_count_) return false;
  return part < TRACKS_9 || pcm8_;
}

bool Sequencer::pcm_muted(int part, const MixSettings& mix) const {
  bool adpcm_faded = !pcm8_ && fade_level_ >= ADPCM_FADE_MUTE_LEVEL;
  return (mix.pcm_mute >> (part - FM_TRACKS) & 1) || adpcm_faded || !sequenced(part);
}

uint8_t Sequencer::attenuation(int part) const {
  const Track& track = tracks_[size_t(part)];
  int base = track.volume >= VOLUME_AT_FORM ? track.volume - VOLUME_AT_FORM
                                            : V_ATTENUATION[std::min<size_t>(track.volume, V_ATTENUATION.size() - 1)];
  return uint8_t(std::clamp(base + fade_level_ + track.volume_lfo.offset(), 0, ATTENUATION_MAX));
}

uint8_t Sequencer::pcm_volume(int part) const {
  if (!pcm8_) return PCM8_VOLUME_UNITY;
  int volume = ((V0_ATTENUATION - attenuation(part)) * 3 + 4) / 8;
  return uint8_t(std::clamp(volume, 0, int(PCM8_VOLUME_MAX)));
}

uint16_t Sequencer::pitch(int part) const {
  const Track& track = tracks_[size_t(part)];
  int32_t pitch =
      64 * track.note + NOTE_TUNING + track.detune + track.portamento_total / 256 + track.pitch_lfo.offset();
  return uint16_t(std::clamp(pitch, 0, PITCH_MAX));
}

}  // namespace machine::mxdrv
