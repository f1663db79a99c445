// What each track command does, read when a track's duration has run out.
#include <algorithm>

#include "machine/mxdrv/sequencer.h"

namespace machine::mxdrv {

namespace {

constexpr uint8_t V_LOUDEST = 15;
constexpr uint8_t AT_V_QUIETEST = 0xFF;
constexpr uint8_t PCM_RATE_MASK = 7;
constexpr uint8_t OPM_LFO_SYNC = 0x40;

// Key-on length of a note of `duration` ticks under the gate setting.
uint16_t gate_ticks(uint8_t gate, uint16_t duration) {
  // 0xFC stands for 4 ticks before the end: a note of 10 keys off after 6, and one of 4 or less
  // after 1.
  if (gate >= GATE_AT_FORM) {
    int before_end = 256 - gate;
    return duration > before_end ? uint16_t(duration - before_end) : 1;
  }
  // Gate 8 with 48 ticks gives 8 × 47 / 8 + 1 = 48, the whole note; gate 4 gives 24. The clamp
  // holds larger gates to the duration.
  int ticks = gate * (duration - 1) / 8 + 1;
  return uint16_t(std::clamp(ticks, 1, int(duration)));
}

}  // namespace

// Runs commands until run_command returns false, which means the track has a duration, waits for a
// sync or has ended. Undecodable data, a failed loop jump, a second loop in one call or
// COMMANDS_PER_TICK commands without a stop fall through to end_track.
void Sequencer::read_commands(int part) {
  Track& track = tracks_[size_t(part)];
  if (track.ended) {
    rest(part, RESTS_AFTER_END_TICKS);
    return;
  }
  bool looped = false;
  for (int count = 0; count < COMMANDS_PER_TICK; ++count) {
    std::optional<Command> command = decode_command(body_.bytes(), track.position);
    if (!command) break;
    // The position moves on before the command runs, because repeats may overwrite it and their
    // offsets count from the next command.
    track.position = command->next();
    if (command->is_loop()) {
      // Back at the loop jump without a note or rest read: the loop has no time in it.
      if (looped || !jump(track, int64_t(command->next()) + command->s16(0))) break;
      looped = true;
      track_looped(part);
      continue;
    }
    if (!run_command(part, *command)) return;
  }
  end_track(part);
}

// Targets are 64-bit and signed, so an offset back past the start of the body is refused instead
// of wrapping. On false the position is unchanged.
bool Sequencer::jump(Track& track, int64_t to) {
  if (!body_.contains(to)) return false;
  track.position = uint32_t(to);
  return true;
}

bool Sequencer::run_command(int part, const Command& command) {
  Track& track = tracks_[size_t(part)];
  if (command.is_rest()) {
    rest(part, uint16_t(command.op + 1));
    return false;
  }
  if (command.is_note()) {
    // The operand is the length less one: 0xFF means 256 ticks, which is why durations need 16
    // bits.
    start_note(part, uint8_t(command.op - CMD_NOTE_FIRST), uint16_t(command.operand[0] + 1));
    return false;
  }
  if (command.ends_track()) {
    end_track(part);
    return false;
  }
  switch (command.op) {
    case CMD_SYNC_WAIT:
      // A send that came before the wait is used up here and reading goes on. The signal is a
      // flag, not a count, so two early sends satisfy one wait.
      if (track.sync_signal) {
        track.sync_signal = false;
        return true;
      }
      track.sync_waiting = true;
      return false;
    case CMD_REPEAT_END:
      if (!repeat_end(track, command)) break;
      return true;
    case CMD_REPEAT_ESCAPE:
      if (!repeat_escape(track, command)) break;
      return true;
    case CMD_EXTENDED:
      // This bypasses start_note, so the branch itself leaves the note number, portamento and tie
      // flags as they were.
      if (command.operand[0] == EXT_KEY_ON_AGAIN) {
        uint16_t duration = uint16_t(command.operand[1] + 1);
        track.duration_left = duration;
        track.gate_left = gate_ticks(track.gate, duration);
        key_on(part);
        return false;
      }
      extended(part, command);
      return true;
    default:
      return run_setting(part, command);
  }
  end_track(part);
  return false;
}

// Settings take no time, so this returns true in every case; an opcode without a case is skipped.
bool Sequencer::run_setting(int part, const Command& command) {
  Track& track = tracks_[size_t(part)];
  uint8_t value = command.operand[0];
  switch (command.op) {
    case CMD_TEMPO:
      song_timer_b_ = value;
      break;
    case CMD_REGISTER:
      output_.write_opm(value, command.operand[1]);
      // A direct write to the Timer B register is also a tempo change, so the song's own value has
      // to follow it.
      if (value == OPM_TIMER_B) song_timer_b_ = command.operand[1];
      break;
    case CMD_VOICE:
      // A number that is not in the voice table leaves the previous voice in force.
      if (std::optional<Voice> voice = find_voice(body_.bytes(), voice_table_, value)) track.voice = voice;
      break;
    case CMD_PAN:
      track.pan = value & 3;
      break;
    case CMD_VOLUME:
      track.volume = value >= VOLUME_AT_FORM ? value : std::min(value, V_LOUDEST);
      break;
    case CMD_QUIETER:
      // The two volume forms run in opposite directions: quieter raises an attenuation towards
      // 0xFF but lowers a v value towards 0. Each stops at its end, so a step does not carry a
      // track from one form into the other.
      if (track.volume >= VOLUME_AT_FORM) {
        if (track.volume < AT_V_QUIETEST) ++track.volume;
      } else if (track.volume > 0) {
        --track.volume;
      }
      break;
    case CMD_LOUDER:
      // Exactly 0x80, the least attenuation, fails both tests and stays put.
      if (track.volume > VOLUME_AT_FORM)
        --track.volume;
      else if (track.volume < V_LOUDEST)
        ++track.volume;
      break;
    case CMD_GATE:
      track.gate = value;
      break;
    case CMD_LEGATO:
      // This only marks the coming note; start_note moves the mark to tie_active, which the note
      // after that one reads.
      track.tie_next = true;
      break;
    case CMD_REPEAT_START:
      // The counter lives in the song body itself, in the byte before the loop body that
      // repeat_end counts down. Passing here again reloads it, so an inner repeat starts afresh on
      // each pass of an outer one.
      body_.store8(command.at + 2, value);
      break;
    case CMD_DETUNE:
      track.detune = command.s16(0);
      break;
    case CMD_PORTAMENTO:
      track.portamento_next = command.s16(0);
      break;
    case CMD_KEY_ON_DELAY:
      track.key_on_delay = value;
      break;
    case CMD_SYNC_SEND:
      // The operand comes from the song data, so it is checked before it indexes tracks_.
      if (value < MAX_TRACKS) tracks_[value].sync_signal = true;
      break;
    case CMD_NOISE:
      if (is_pcm(part))
        track.pcm_rate = value & PCM_RATE_MASK;
      else
        output_.write_opm(OPM_NOISE, value);
      break;
    case CMD_PITCH_LFO:
      if (value >= LFO_SWITCH)
        track.pitch_lfo.switch_on(value & 1);
      else
        track.pitch_lfo.configure({value, command.u16(1), command.s16(3)});
      break;
    case CMD_VOLUME_LFO:
      if (value >= LFO_SWITCH)
        track.volume_lfo.switch_on(value & 1);
      else
        track.volume_lfo.configure({value, command.u16(1), command.s16(3)});
      break;
    case CMD_OPM_LFO:
      // Switching off sends 0 but keeps track.sensitivity, so switching on again restores the
      // value of the last set-up.
      if (value == LFO_OFF || value == LFO_ON) {
        output_.set_sensitivity(part, value == LFO_ON ? track.sensitivity : 0);
      } else {
        track.opm_lfo_sync = value & OPM_LFO_SYNC;
        track.sensitivity = command.operand[4];
        output_.set_opm_lfo(part,
                            {value, command.operand[1], command.operand[2], command.operand[3], track.sensitivity});
      }
      break;
    case CMD_LFO_DELAY:
      track.lfo_delay = value;
      break;
    case CMD_PCM8:
      enable_pcm8();
      break;
  }
  return true;
}

void Sequencer::extended(int part, const Command& command) {
  Track& track = tracks_[size_t(part)];
  uint8_t value = command.operand[1];
  switch (command.operand[0]) {
    case EXT_FADE_OUT:
      start_fade(value);
      break;
    case EXT_KEY_OFF_TIMING:
      track.key_off_timing = value;
      break;
    case EXT_EVENT:
      track.event = value;
      break;
    case EXT_ADPCM_STOP_MODE:
      track.adpcm_stop_mode = value;
      break;
  }
}

// The offset leads from the next command to the loop body. A count of 2 drops to 1 and jumps back,
// then drops to 0 and goes on: two passes. A count of 0 wraps to 255 and gives 256. False makes
// the caller end the track.
bool Sequencer::repeat_end(Track& track, const Command& command) {
  int64_t loop_body = int64_t(command.next()) + command.s16(0);
  std::optional<uint8_t> counter = repeat_counter(loop_body);
  if (!counter) return false;
  uint8_t left = uint8_t(*counter - 1);
  body_.store8(loop_body - 1, left);
  return left == 0 || jump(track, loop_body);
}

// The operand leads to the offset word of the matching repeat end; adding that word to the
// position after it finds the counter repeat_end uses. A counter of 1 means the last pass, which
// leaves by jumping past the repeat end.
bool Sequencer::repeat_escape(Track& track, const Command& command) {
  int64_t end_operand = int64_t(command.next()) + command.s16(0);
  std::optional<uint16_t> distance = body_.u16(end_operand);
  if (!distance) return false;
  int64_t after_end = end_operand + 2;
  std::optional<uint8_t> counter = repeat_counter(after_end + int16_t(*distance));
  if (!counter) return false;
  return *counter != 1 || jump(track, after_end);
}

// Clearing both countdowns keeps the previous note's key off or delayed key on from coming due
// during the rest.
void Sequencer::rest(int part, uint16_t duration) {
  Track& track = tracks_[size_t(part)];
  track.tie_active = false;
  track.gate_left = 0;
  track.key_on_delay_left = 0;
  key_off(part);
  track.duration_left = duration;
}

void Sequencer::start_note(int part, uint8_t note, uint16_t duration) {
  Track& track = tracks_[size_t(part)];
  // Worked out before the flags shift: tie_active still speaks of the previous note here, and
  // tie_next of this one.
  bool held = track.tie_active && track.keyed;
  track.tie_active = track.tie_next;
  track.tie_next = false;
  track.note = note;
  // Portamento lasts for one note, so the pending step is used up.
  track.portamento_step = track.portamento_next;
  track.portamento_next = 0;
  track.portamento_total = 0;
  track.duration_left = duration;
  track.gate_left = gate_ticks(track.gate, duration);
  track.key_on_delay_left = 0;
  // A held note takes the new pitch and gate time without another key on.
  if (held) return;
  if (track.key_on_delay == 0) {
    key_on(part);
  } else {
    // The previous note must not sound on through the delay.
    key_off(part);
    track.key_on_delay_left = track.key_on_delay;
  }
}

}  // namespace machine::mxdrv
