#pragma once
// The MDX sequencer: one call of tick() per Timer-B overflow. A tick runs, in order,
// the fade, then tracks A-H and P (then Q-W once the song has switched PCM8 mode on):
// LFOs and portamento, a sync wait, the gate countdown (key off at 0 unless held by
// legato), the key-on delay, the duration countdown (at 0 the commands are read up to
// the next note, rest or wait), and last the sound of the part (key on, pitch, volume).
// With q8 the key off falls just before the next key on in the same tick.
//
// The LFOs of an FM part run every tick from their command on, whatever the key state;
// with an LFO delay (MD) each key on that is no tie zeroes them and they start afresh
// once the delay has run out. PCM parts have neither LFOs nor portamento.
//
// Play-through count, as the reference driver counts: two masks, tracks "alive" and
// "not yet looped". A loop jump clears the track's bit in "not yet looped"; when no
// alive track is left in it the count rises and the mask is filled again. An ended
// track leaves both and goes on as endless 128-tick rests (a held note keys off at the
// first of them); when none is alive the song has ended and the count rises once
// more, so a song without a loop counts as played through once. The end keys nothing
// off: a held note sounds on until the next stop or play. A fade that runs out ends
// the song the same way, and silences every carrier and the PCM.
//
// Fade: a countdown set to the speed at the start of the tick after the command, then
// lowered by 2 a tick; the first tick that finds it below 0 raises the level and sets
// it back: a step every ⌊speed/2⌋ + 2 ticks. The step after level 62 ends the song.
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
constexpr uint8_t FADE_END_LEVEL = 0x7F;
constexpr uint8_t ADPCM_FADE_MUTE_LEVEL = 11;
constexpr uint16_t RESTS_AFTER_END_TICKS = 128;

class Sequencer {
 public:
  explicit Sequencer(PartOutput& output) : output_(output) {}

  // Plays `body` (the song in the driver's buffer) from the top.
  void start(SongBody body, const SongLayout& layout);
  // Keys everything off; nothing plays until the next start.
  void stop();
  void tick(const MixSettings& mix);
  // Starts a fade-out, or restarts its countdown at a new speed, keeping the level.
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
  // Attenuation 0-127 of the part now: volume, fade and (FM parts) volume LFO.
  uint8_t attenuation(int part) const;
  // The PCM8 volume 0-15 of a PCM part, from its volume and the fade, in PCM8 mode; the
  // ADPCM part of a 9-track song has no volume and plays as stored (8).
  uint8_t pcm_volume(int part) const;
  // Whether a PCM note keyed on now goes to the chip silent: the ADPCM part once the
  // fade has passed level 10, a PCM8 part too quiet for the driver's volume table.
  bool pcm_silent(int part) const;
  // Whether the song ended because a fade ran out.
  bool faded_out() const { return faded_out_; }
  // Pitch in 1/64 semitone, 0-17FFh: note, detune and (FM parts) portamento and pitch
  // LFO, summed in 16 bits.
  uint16_t pitch(int part) const;

 private:
  // The fade's step at the start of a tick; true when it has run out.
  bool fade_step();
  void tick_track(int part);
  void advance_modulation(Track& track);
  void restart_lfos(Track& track);
  // Volume and fade, before the volume LFO.
  int base_attenuation(int part) const;
  // Switched off in the block, or a PCM8 part outside PCM8 mode: its note stops.
  bool pcm_switched_off(int part, const MixSettings& mix) const;
  bool adpcm_faded() const { return !pcm8_ && fade_level_ >= ADPCM_FADE_MUTE_LEVEL; }
  void read_commands(int part);
  // One command; false when the track stops reading for this tick.
  bool run_command(int part, const Command& command);
  bool run_setting(int part, const Command& command);
  void start_note(int part, uint8_t note, uint16_t duration);
  void rest(int part, uint16_t duration);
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
  bool fade_restart_ = false;  // a fade command or call: the countdown starts afresh
  bool faded_out_ = false;
  uint8_t fade_level_ = 0;
  uint8_t fade_speed_ = 0;
  int fade_countdown_ = 0;
  LfoRandom random_;  // as the driver was loaded: never reset by play
};

}  // namespace machine::mxdrv
