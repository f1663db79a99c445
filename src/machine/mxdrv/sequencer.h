#pragma once
// The MDX sequencer: one call of tick() per Timer-B overflow. A tick runs, in order,
// the fade, then tracks A-H and P (then Q-W once the song has switched PCM8 mode on):
// LFOs and portamento, a sync wait, the gate countdown (key off at 0 unless held by
// legato), the key-on delay, the duration countdown (at 0 the commands are read up to
// the next note, rest or wait), and last the sound of the part (key on, pitch, volume).
// With q8 the key off falls just before the next key on in the same tick.
//
// Play-through count, as the reference driver counts: two masks, tracks "alive" and
// "not yet looped". A loop jump clears the track's bit in "not yet looped"; when no
// alive track is left in it the count rises and the mask is filled again. An ended
// track leaves both; when none is alive the song has ended and the count rises once
// more, so a song without a loop counts as played through once. A fade that reaches
// its last step ends the song the same way.
//
// Nothing a song holds can hang or crash a tick: reads are bounds-checked, a track
// reads at most COMMANDS_PER_TICK commands a tick, and a track that cannot go on
// (a jump outside the data, a command cut off, a loop with no time in it, an unknown
// command) ends while the others play on.

#include <array>
#include <cstdint>

#include "machine/mxdrv/command.h"
#include "machine/mxdrv/part_output.h"
#include "machine/mxdrv/song.h"
#include "machine/mxdrv/track.h"

namespace machine::mxdrv {

constexpr int COMMANDS_PER_TICK = 4096;
constexpr uint8_t START_TIMER_B = 200;
constexpr uint8_t FADE_LAST_LEVEL = 62;
constexpr uint8_t ADPCM_FADE_MUTE_LEVEL = 10;

class Sequencer {
 public:
  explicit Sequencer(PartOutput& output) : output_(output) {}

  // Plays `body` (the song in the driver's buffer) from the top.
  void start(SongBody body, const SongLayout& layout);
  // Keys everything off; nothing plays until the next start.
  void stop();
  void tick(const MixSettings& mix);
  // Starts (or speeds up or slows down) a fade-out: one level step every ⌊speed/2⌋ + 2
  // ticks.
  void start_fade(uint8_t speed);

  bool playing() const { return playing_; }
  bool ended() const { return ended_; }
  bool fading() const { return fading_; }
  uint8_t fade_level() const { return fade_level_; }
  uint16_t loop_count() const { return loop_count_; }
  uint8_t song_timer_b() const { return song_timer_b_; }
  bool pcm8() const { return pcm8_; }
  const Track& track(int part) const { return tracks_[size_t(part)]; }
  // Whether the track of `part` is read at all (Q-W only in PCM8 mode).
  bool sequenced(int part) const;
  // A PCM part switched off in the block, the ADPCM part once a fade has gone far
  // enough, or a PCM8 part outside PCM8 mode.
  bool pcm_muted(int part, const MixSettings& mix) const;
  // Attenuation 0-127 of the part now: volume, fade and volume LFO.
  uint8_t attenuation(int part) const;
  // The PCM8 volume 0-15 of a PCM part: the attenuation on the scale of the v volumes
  // (v n is n), in PCM8 mode; the ADPCM part of a 9-track song has no volume and plays
  // as stored (8).
  uint8_t pcm_volume(int part) const;
  // Whether the song ended because a fade ran out.
  bool faded_out() const { return faded_out_; }
  // Pitch in 1/64 semitone, 0-17FFh: note, detune, portamento and pitch LFO.
  uint16_t pitch(int part) const;

 private:
  void tick_track(int part);
  void read_commands(int part);
  // One command; false when the track stops reading for this tick.
  bool run_command(int part, const Command& command);
  bool run_setting(int part, const Command& command);
  void start_note(int part, uint8_t note, uint16_t duration);
  void key_on(int part);
  void key_off(int part);
  void end_track(int part);
  void track_looped(int part);
  void enable_pcm8();
  void end_song();
  bool repeat_end(Track& track, const Command& command);
  bool repeat_escape(Track& track, const Command& command);
  void extended(int part, const Command& command);
  bool jump(Track& track, int64_t to);
  // The repeat counter of the loop body starting at `body_start`: the byte before it.
  std::optional<uint8_t> repeat_counter(int64_t body_start) const { return body_.u8(body_start - 1); }
  bool is_pcm(int part) const { return part >= FM_TRACKS; }

  PartOutput& output_;
  SongBody body_;
  uint16_t voice_table_ = 0;
  std::array<Track, MAX_TRACKS> tracks_{};
  int track_count_ = 0;
  bool pcm8_ = false;
  bool playing_ = false;
  bool ended_ = false;
  uint8_t song_timer_b_ = START_TIMER_B;
  uint16_t alive_ = 0;
  uint16_t not_looped_ = 0;
  uint16_t loop_count_ = 0;
  bool fading_ = false;
  bool faded_out_ = false;
  uint8_t fade_level_ = 0;
  uint8_t fade_interval_ = 0;
  uint8_t fade_countdown_ = 0;
};

}  // namespace machine::mxdrv
