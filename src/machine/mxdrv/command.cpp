/*
 * Turns raw track bytes into one Command at a time. decode_command reads the opcode and looks one
 * byte ahead, command_length derives the full length from those two bytes, and the operands are
 * copied only once that length is known to fit in the body. Command::next then gives the offset to
 * decode from next.
 */
#include "machine/mxdrv/command.h"

namespace machine::mxdrv {

namespace {

// Bytes of the command at `at` given its first one or two bytes.
uint8_t command_length(uint8_t op, uint8_t first_operand) {
  if (op < CMD_NOTE_FIRST) return 1;
  if (op <= CMD_NOTE_LAST) return 2;
  if (op <= CMD_UNDEFINED_LAST) return 1;
  switch (op) {
    case CMD_EXTENDED:
      switch (first_operand) {
        case EXT_FADE_OUT:
        case EXT_KEY_OFF_TIMING:
        case EXT_EVENT:
        case EXT_KEY_ON_AGAIN:
        case EXT_ADPCM_STOP_MODE:
          return 3;
        case EXT_SKIP:
          return 8;
        default:
          return 2;
      }
    case CMD_OPM_LFO:
      // Just 80h and 81h are short here, so EA 82 takes 6 bytes while EB 82 takes 2.
      return first_operand == LFO_OFF || first_operand == LFO_ON ? 2 : 6;
    case CMD_VOLUME_LFO:
    case CMD_PITCH_LFO:
      return first_operand >= LFO_SWITCH ? 2 : 6;
    case CMD_PCM8:
    case CMD_SYNC_WAIT:
    case CMD_LEGATO:
    case CMD_LOUDER:
    case CMD_QUIETER:
      return 1;
    case CMD_END_OR_LOOP:
      return first_operand == 0 ? 2 : 3;
    case CMD_PORTAMENTO:
    case CMD_DETUNE:
    case CMD_REPEAT_ESCAPE:
    case CMD_REPEAT_END:
    case CMD_REPEAT_START:
    case CMD_REGISTER:
      return 3;
    default:
      return 2;
  }
}

}  // namespace

bool Command::ends_track() const {
  if (op == CMD_END_OR_LOOP) return operand[0] == 0;
  if (op == CMD_EXTENDED) return operand[0] == EXT_END || operand[0] > EXT_ADPCM_STOP_MODE;
  return op > CMD_NOTE_LAST && op <= CMD_UNDEFINED_LAST;
}

std::optional<Command> decode_command(std::span<const uint8_t> body, uint32_t at) {
  if (at >= body.size()) return std::nullopt;
  Command command;
  command.at = at;
  command.op = body[at];
  // A missing operand reads as 0. The commands whose length depends on it take at least 2 bytes,
  // so the bounds test below still refuses them.
  uint8_t first = at + 1 < body.size() ? body[at + 1] : 0;
  command.length = command_length(command.op, first);
  if (uint64_t(at) + command.length > body.size()) return std::nullopt;
  // The longest command, E7 02 with 8 bytes, exactly fills the 7 operand bytes.
  for (size_t i = 1; i < command.length; ++i) command.operand[i - 1] = body[at + i];
  return command;
}

}  // namespace machine::mxdrv
