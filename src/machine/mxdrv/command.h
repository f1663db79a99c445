#pragma once
// The track commands of an MDX song, decoded into opcode and operand bytes. Both the
// load's check of the tracks and the sequencer read commands through this one decoder.
//
//   00-7F       rest of n + 1 ticks          80-DF nn  note n - 80h for nn + 1 ticks
//   E0-E6       (undefined: end of track)    E7 s ...  extended: 00 end, 01 n fade out,
//               02 w l (skip), 03 b key-off timing, 04 c event, 05 n key on again,
//               06 b ADPCM stop mode, 07+ end
//   E8          PCM8 mode                    E9 n      LFO delay
//   EA ...      OPM LFO: 80 off, 81 on, or sync/wave, LFRQ, PMD, AMD, PMS/AMS
//   EB ... EC   volume / pitch LFO: 80h and above on (odd) or off (even), or wave,
//               u16 period, s16 amplitude
//   ED n        noise (FM) / sample rate (PCM) EE        sync wait
//   EF n        sync send to track n         F0 n      key-on delay
//   F1 00       end of track                 F1 ww     loop: jump by ww (high byte ≠ 0)
//   F2 ww       portamento                   F3 ww     detune
//   F4 ww       repeat escape                F5 ww     repeat end
//   F6 n c      repeat start                 F7        legato
//   F8 n        gate (q 1-8, or @q as 256 - m) F9 / FA louder / quieter
//   FB n        volume (v 0-15, @v 80h-FFh)  FC n      pan 0 off, 1 L, 2 R, 3 both
//   FD n        voice                        FE r v    OPM register write
//   FF n        tempo (Timer B)

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace machine::mxdrv {

constexpr uint8_t CMD_NOTE_FIRST = 0x80;
constexpr uint8_t CMD_NOTE_LAST = 0xDF;
constexpr uint8_t CMD_UNDEFINED_LAST = 0xE6;
constexpr uint8_t CMD_EXTENDED = 0xE7;
constexpr uint8_t CMD_PCM8 = 0xE8;
constexpr uint8_t CMD_LFO_DELAY = 0xE9;
constexpr uint8_t CMD_OPM_LFO = 0xEA;
constexpr uint8_t CMD_VOLUME_LFO = 0xEB;
constexpr uint8_t CMD_PITCH_LFO = 0xEC;
constexpr uint8_t CMD_NOISE = 0xED;
constexpr uint8_t CMD_SYNC_WAIT = 0xEE;
constexpr uint8_t CMD_SYNC_SEND = 0xEF;
constexpr uint8_t CMD_KEY_ON_DELAY = 0xF0;
constexpr uint8_t CMD_END_OR_LOOP = 0xF1;
constexpr uint8_t CMD_PORTAMENTO = 0xF2;
constexpr uint8_t CMD_DETUNE = 0xF3;
constexpr uint8_t CMD_REPEAT_ESCAPE = 0xF4;
constexpr uint8_t CMD_REPEAT_END = 0xF5;
constexpr uint8_t CMD_REPEAT_START = 0xF6;
constexpr uint8_t CMD_LEGATO = 0xF7;
constexpr uint8_t CMD_GATE = 0xF8;
constexpr uint8_t CMD_LOUDER = 0xF9;
constexpr uint8_t CMD_QUIETER = 0xFA;
constexpr uint8_t CMD_VOLUME = 0xFB;
constexpr uint8_t CMD_PAN = 0xFC;
constexpr uint8_t CMD_VOICE = 0xFD;
constexpr uint8_t CMD_REGISTER = 0xFE;
constexpr uint8_t CMD_TEMPO = 0xFF;

constexpr uint8_t EXT_END = 0x00;
constexpr uint8_t EXT_FADE_OUT = 0x01;
constexpr uint8_t EXT_SKIP = 0x02;
constexpr uint8_t EXT_KEY_OFF_TIMING = 0x03;
constexpr uint8_t EXT_EVENT = 0x04;
constexpr uint8_t EXT_KEY_ON_AGAIN = 0x05;
constexpr uint8_t EXT_ADPCM_STOP_MODE = 0x06;

constexpr uint8_t LFO_OFF = 0x80;
constexpr uint8_t LFO_ON = 0x81;
constexpr uint8_t LFO_SWITCH = 0x80;  // EB/EC from 80h: bit 0 switches the LFO on or off

struct Command {
  uint32_t at = 0;  // offset of the command byte in the body
  uint8_t op = 0;
  uint8_t length = 0;
  std::array<uint8_t, 7> operand{};  // the bytes after the command byte

  uint32_t next() const { return at + length; }
  uint16_t u16(int i) const { return uint16_t(operand[size_t(i)] << 8 | operand[size_t(i) + 1]); }
  int16_t s16(int i) const { return int16_t(u16(i)); }

  bool is_rest() const { return op < CMD_NOTE_FIRST; }
  bool is_note() const { return op >= CMD_NOTE_FIRST && op <= CMD_NOTE_LAST; }
  // F1 with a non-zero first byte.
  bool is_loop() const { return op == CMD_END_OR_LOOP && operand[0] != 0; }
  // F1 00, E7 00, E7 07 and above, and the undefined E0-E6.
  bool ends_track() const;
};

// Nothing when the command runs past the end of the body.
std::optional<Command> decode_command(std::span<const uint8_t> body, uint32_t at);

}  // namespace machine::mxdrv
