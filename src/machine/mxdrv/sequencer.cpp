/*
 * Advances a song's tracks tick by tick and hands the resulting pitch and volume of the parts to
 * the output. A tick steps the fade, runs the tracks, and only then works out the sound, so the
 * output sees the state after all tracks have run. Pitch and attenuation are computed from the
 * track on demand, not stored. start() has to come first: it resets the tracks and the masks
 * alive_ and not_looped_, from which the loop count and the song's end follow.
 */
#include "machine/mxdrv/sequencer.h"

#include <algorithm>

namespace machine::mxdrv {

namespace {

// Attenuation of the `v` volumes 0-15.
constexpr std::array<uint8_t, 16> V_ATTENUATION = {42, 40, 37, 34, 32, 29, 26, 24, 21, 18, 16, 13, 10, 8, 5, 2};
constexpr int32_t PITCH_MAX = 0x17FF;
constexpr int32_t NOTE_TUNING = 5;
// The whole pitch range in either direction, in 1/256 of a pitch unit, since pitch() divides the
// total by 256.
constexpr int32_t PORTAMENTO_LIMIT = (PITCH_MAX + 1) * 256;
constexpr int ATTENUATION_MAX = 127;
constexpr uint8_t PCM8_VOLUME_UNITY = 8;
// The PCM8 volume from the attenuation: 15, less one at each of these.
constexpr std::array<uint8_t, 15> PCM8_VOLUME_STEPS = {3, 6, 9, 11, 14, 17, 19, 22, 25, 27, 30, 33, 35, 38, 41};
constexpr int PCM8_SILENT_ATTENUATION = 43;
constexpr uint16_t PITCH_NEGATIVE = 0x8000;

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
  fade_restart_ = false;
  faded_out_ = false;
  fade_level_ = 0;
  alive_ = 0;
  for (int part = 0; part < MAX_TRACKS; ++part) {
    Track& track = tracks_[size_t(part)];
    track = Track{};
    if (part >= track_count_) continue;
    track.position = layout.tracks[size_t(part)];
    // One tick left, so the track's first tick reads its first commands. Q-W are prepared here
    // too, but stay not alive until enable_pcm8().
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
  fade_speed_ = speed;
  fade_restart_ = true;
  fading_ = true;
}

bool Sequencer::fade_step() {
  if (fade_restart_) {
    fade_restart_ = false;
    // At speed 4 this tick sets 2, the next two lower it to 0 and -2, and the fourth raises the
    // level and sets 4; from then on a step comes every four ticks.
    fade_countdown_ = fade_speed_ - 2;
    return false;
  }
  if (fade_countdown_ >= 0) {
    fade_countdown_ -= 2;
    return false;
  }
  fade_countdown_ = fade_speed_;
  if (fade_level_ < FADE_LAST_LEVEL) {
    ++fade_level_;
    return false;
  }
  fade_level_ = FADE_END_LEVEL;
  return true;
}

void Sequencer::tick(const MixSettings& mix) {
  if (!playing_) return;
  if (fading_ && fade_step()) {
    faded_out_ = true;
    end_song();
    output_.silence();
    return;
  }
  for (int part = 0; part < TRACKS_9; ++part) tick_track(part);
  // Tested after the first nine tracks have run, so if one of them turns PCM8 mode on, Q-W start
  // in the same tick.
  if (pcm8_)
    for (int part = TRACKS_9; part < MAX_TRACKS; ++part) tick_track(part);

  // The FM and SSG devices take only the pitch and the attenuation of a part.
  for (int part = 0; part < FM_TRACKS; ++part) {
    PartSound sound{pitch(part), attenuation(part)};
    output_.update(part, tracks_[size_t(part)], sound, mix);
  }
  for (int part = FM_TRACKS; part < MAX_TRACKS; ++part) {
    PartSound sound{pitch(part),       attenuation(part), pcm_switched_off(part, mix), pcm_volume(part),
                    pcm_silent(part), !pcm8_};
    output_.update(part, tracks_[size_t(part)], sound, mix);
  }
  if (alive_ == 0) end_song();
}

void Sequencer::tick_track(int part) {
  Track& track = tracks_[size_t(part)];
  track.key_on_tick = false;
  if (!track.alive && !track.ended) return;
  if (!is_pcm(part)) advance_modulation(track);
  if (track.sync_waiting) {
    // While the track waits, its gate, key-on delay and duration stand still; only the modulation
    // above goes on.
    if (!track.sync_signal) return;
    track.sync_waiting = false;
    track.sync_signal = false;
    read_commands(part);
    return;
  }
  if (track.gate_left > 0 && --track.gate_left == 0) {
    // Cancels a key on still pending, which would otherwise sound the note after its gate has
    // closed.
    track.key_on_delay_left = 0;
    if (!track.tie_active) key_off(part);
  }
  if (track.key_on_delay_left > 0 && --track.key_on_delay_left == 0) key_on(part);
  if (track.duration_left > 0 && --track.duration_left == 0) read_commands(part);
}

// With an LFO delay the LFOs wait for the delay to run out, and stand still while a
// delayed key on is pending.
void Sequencer::advance_modulation(Track& track) {
  if (track.lfo_delay_left > 0) {
    if (--track.lfo_delay_left == 0) restart_lfos(track);
  } else if (track.lfo_delay == 0 || track.key_on_delay_left == 0) {
    track.pitch_lfo.advance(random_);
    track.volume_lfo.advance(random_);
  }
  track.portamento_total =
      std::clamp(track.portamento_total + track.portamento_step, -PORTAMENTO_LIMIT, PORTAMENTO_LIMIT);
}

void Sequencer::restart_lfos(Track& track) {
  track.pitch_lfo.restart();
  track.volume_lfo.restart();
}

void Sequencer::key_on(int part) {
  Track& track = tracks_[size_t(part)];
  track.keyed = true;
  track.key_on_tick = true;
  if (track.lfo_delay == 0) return;
  track.pitch_lfo.zero();
  track.volume_lfo.zero();
  // The delay's first count falls in the key-on tick.
  track.lfo_delay_left = uint8_t(track.lfo_delay - 1);
  // A delay of 1 restarts the LFOs at once; a delay of 3 leaves 2, and they restart two ticks
  // after the key on.
  if (track.lfo_delay_left == 0) restart_lfos(track);
}

void Sequencer::key_off(int part) { tracks_[size_t(part)].keyed = false; }

void Sequencer::end_track(int part) {
  Track& track = tracks_[size_t(part)];
  track.alive = false;
  track.ended = true;
  track.duration_left = RESTS_AFTER_END_TICKS;
  track.sync_waiting = false;
  alive_ &= uint16_t(~bit(part));
  not_looped_ &= uint16_t(~bit(part));
  // The last track to end must not count here, because end_song() counts that play-through. If A
  // has looped and B ends, the count rises and the mask is refilled with A alone.
  if (alive_ != 0 && (not_looped_ & alive_) == 0) {
    ++loop_count_;
    not_looped_ = alive_;
  }
}

void Sequencer::track_looped(int part) {
  // A track that loops again before the others clears a bit already clear, so short loops do not
  // raise the count until the longest has come round.
  not_looped_ &= uint16_t(~bit(part));
  if ((not_looped_ & alive_) == 0) {
    ++loop_count_;
    not_looped_ = alive_;
  }
}

void Sequencer::enable_pcm8() {
  // A repeated call must do nothing, or it would bring back tracks that have already ended.
  if (pcm8_ || track_count_ != MAX_TRACKS) return;
  pcm8_ = true;
  for (int part = TRACKS_9; part < MAX_TRACKS; ++part) {
    tracks_[size_t(part)].alive = true;
    alive_ |= bit(part);
    not_looped_ |= bit(part);
  }
}

// The song's end keys nothing off and leaves the sound as it is.
void Sequencer::end_song() {
  ++loop_count_;
  ended_ = true;
  playing_ = false;
  fading_ = false;
}

bool Sequencer::sequenced(int part) const {
  if (part >= track_count_) return false;
  return part < TRACKS_9 || pcm8_;
}

bool Sequencer::pcm_switched_off(int part, const MixSettings& mix) const {
  // Bit 0 of the mask is part P, so the part must be 8 or higher.
  return (mix.pcm_mute >> (part - FM_TRACKS) & 1) || !sequenced(part);
}

bool Sequencer::pcm_muted(int part, const MixSettings& mix) const {
  return pcm_switched_off(part, mix) || adpcm_faded();
}

int Sequencer::base_attenuation(int part) const {
  const Track& track = tracks_[size_t(part)];
  // 80h + 20 gives 20, v15 gives 2 and v0 gives 42; values from 16 to 7Fh count as v15. A fade
  // level of 10 makes the first 30.
  int base = track.volume >= VOLUME_AT_FORM ? track.volume - VOLUME_AT_FORM
                                            : V_ATTENUATION[std::min<size_t>(track.volume, V_ATTENUATION.size() - 1)];
  return std::min(base + fade_level_, ATTENUATION_MAX);
}

uint8_t Sequencer::attenuation(int part) const {
  int lfo = is_pcm(part) ? 0 : tracks_[size_t(part)].volume_lfo.offset();
  return uint8_t(std::min(base_attenuation(part) + lfo, ATTENUATION_MAX));
}

uint8_t Sequencer::pcm_volume(int part) const {
  if (!pcm8_) return PCM8_VOLUME_UNITY;
  int base = base_attenuation(part);
  // Counts the steps the attenuation has reached: 10 passes 3, 6 and 9, so the volume is 12. From
  // 41 on it is 0.
  auto louder = std::count_if(PCM8_VOLUME_STEPS.begin(), PCM8_VOLUME_STEPS.end(),
                              [base](uint8_t step) { return base >= step; });
  return uint8_t(PCM8_VOLUME_STEPS.size() - size_t(louder));
}

bool Sequencer::pcm_silent(int part) const {
  // Volume 0 is not yet silent: attenuations 41 and 42 still play at volume 0, and silence begins
  // at 43.
  return pcm8_ ? base_attenuation(part) >= PCM8_SILENT_ATTENUATION : adpcm_faded();
}

uint16_t Sequencer::pitch(int part) const {
  const Track& track = tracks_[size_t(part)];
  int32_t sum = 64 * track.note + NOTE_TUNING + track.detune;
  if (!is_pcm(part)) sum += track.portamento_total / 256 + track.pitch_lfo.offset();
  auto pitch = uint16_t(sum);
  // A sum below zero has wrapped to a value with bit 15 set: -5 becomes FFFBh and gives 0, while
  // 1900h is cut to 17FFh.
  if (pitch > PITCH_MAX) pitch = pitch & PITCH_NEGATIVE ? 0 : PITCH_MAX;
  return pitch;
}

}  // namespace machine::mxdrv
