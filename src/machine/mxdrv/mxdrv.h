#pragma once
// MXDRV, the resident music driver: INT F1h, its work area, the part records, the
// tick hook chain, and an MDX sequencer ticking on the OPM's Timer B through the sound
// IRQ (INT 14h).
//
// Its segment (offsets):
//   0000h  entry points (INT F1h, INT 14h, the driver's own tick hook)
//   0100h  "mxdrv", the mark programs look for
//   0110h  work area, 16 bytes:
//            00h  byte  fader speed (bit 7 ignored); 01h is its high byte, unused
//            02h  word  tempo adjustment, signed: the Timer B in use is the song's plus
//                       it, kept within 0-255; read at every tick
//            04h  byte  end flag: 80h once a song has ended by itself or faded out
//            06h  byte  SSG attenuation, added to every SSG part
//            08h  byte  Timer B in use          09h  byte  fade level 0-62, 7Fh once a
//                                                          fade has run out
//            0Ah  word  play-through count      0Ch  byte  bit 0 playing, bit 1 fading,
//                                                          bit 2 PCM8 mode
//            (08h-0Ch are the driver's mirrors, rewritten at every tick)
//   0120h  the 32-byte block of function 0Ch: byte 7 bit j switches PCM part P+j off
//   0140h  16 part records (part_records.h)
//   0340h  title, ended by CR LF
//   0440h  bank name, ended by NUL
//   0480h  the song buffer, when it fits in the segment; otherwise it has paragraphs
//          of its own right after the segment's
//
// INT F1h, by AH (AL, DS:BX and CX as given):
//   02h  load CX bytes from DS:BX into the song buffer; carry: too big, or not a song
//        this driver can play (the song loaded before stays)
//   04h  play the loaded song from the top       05h  stop
//   08h  DS:BX -> the title                      09h  DS:BX -> the bank name
//   0Ah  fade out: AL = FFh at the work area's fader speed, else at speed AL
//   0Ch  AL = 00h read the block to DS:BX, 01h write it from DS:BX, 02h BX = work area
//   0Dh  AL = 00h the assignment of A-H to DS:BX (8 bytes), 01h the base assignment
//        from DS:BX, 02h the device names to DS:BX (32 × 8 bytes) and AL = device
//        count, 03h the assignment from DS:BX, 04h the base assignment to DS:BX
//   0Eh  AL = 00h DS:BX = the current tick hook, 01h install DS:BX (0:0 puts the
//        driver's own back), 02h resume the hook calls, 03h suspend them
//   10h  BX = status AL: 00h playing (1/0), 01h Timer B in use, 02h play-through
//        count, 03h fade level; 0 for the others
//   12h  BX = song buffer size in paragraphs
//   FFh  (AX = FF00h) the version: AH × 100 + AL

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine/core/recent.h"
#include "machine/machine.h"
#include "machine/mxdrv/devices.h"
#include "machine/mxdrv/part_output.h"
#include "machine/mxdrv/part_records.h"
#include "machine/mxdrv/register_file.h"
#include "machine/mxdrv/sequencer.h"
#include "machine/mxdrv/song.h"
#include "machine/mxdrv/tick_hook.h"
#include "machine/mxdrv/tick_timer.h"

namespace machine::mxdrv {

constexpr uint8_t INT_MXDRV = 0xF1;
constexpr uint8_t INT_SOUND = 0x14;

constexpr uint16_t SIGNATURE_OFFSET = 0x0100;
constexpr uint16_t WORK_OFFSET = 0x0110;
constexpr uint16_t WORK_BYTES = 16;
constexpr uint16_t BLOCK_OFFSET = 0x0120;
constexpr uint16_t BLOCK_BYTES = 32;
constexpr uint16_t RECORDS_OFFSET = 0x0140;
constexpr uint16_t TITLE_OFFSET = 0x0340;
constexpr uint16_t TITLE_BUFFER_BYTES = 256;
constexpr uint16_t PDX_OFFSET = 0x0440;
constexpr uint16_t PDX_BUFFER_BYTES = 64;
constexpr uint16_t SONG_BUFFER_OFFSET = 0x0480;

constexpr uint16_t WORK_FADER_SPEED = 0x00;
constexpr uint16_t WORK_TEMPO = 0x02;
constexpr uint16_t WORK_END_FLAG = 0x04;
constexpr uint16_t WORK_SSG_ATTENUATION = 0x06;
constexpr uint16_t WORK_TIMER_B = 0x08;
constexpr uint16_t WORK_FADE_LEVEL = 0x09;
constexpr uint16_t WORK_LOOP_COUNT = 0x0A;
constexpr uint16_t WORK_STATUS = 0x0C;
constexpr uint8_t END_FLAG_ENDED = 0x80;
constexpr uint16_t BLOCK_PCM_MUTE = 7;

// The driver's playing as a whole, with its virtual time: a song starts, a pass of it
// ends (the play-through count rose and the song plays on), it ends by itself (its
// last track ended), or a fade runs out and stops it. The last three come from the
// tick in which they happen.
struct PlayEvent {
  enum Kind : uint8_t { STARTED, PASSED, ENDED, FADED_OUT };
  Kind kind;
  Nanoseconds time_ns;
};

class Mxdrv {
 public:
  using PlayListener = std::function<void(const PlayEvent&)>;

  explicit Mxdrv(Machine& machine);
  ~Mxdrv();
  Mxdrv(const Mxdrv&) = delete;
  Mxdrv& operator=(const Mxdrv&) = delete;

  uint16_t segment() const { return placement_.segment; }
  // Function 02h: false (carry) when the song is refused.
  bool load(std::span<const uint8_t> song);
  void play();
  void stop();
  void fade(uint8_t speed);

  const Sequencer& sequencer() const { return sequencer_; }
  RegisterFile& opm() { return opm_; }
  RegisterFile& ssg() { return ssg_; }
  void add_play_listener(PlayListener listener) { play_listeners_.push_back(std::move(listener)); }
  const Devices& devices() const { return devices_; }
  // The Timer B the next period runs at: the song's tempo plus the adjustment word.
  uint8_t timer_b() const;

  nlohmann::json state_json() const;
  // The playing song's title as the driver holds it: Shift-JIS, up to its line end.
  std::string title_sjis() const;

 private:
  using Call = void (Mxdrv::*)(Regs&);
  static const std::array<Call, 256>& call_table();

  struct Placement {
    uint16_t segment;
    FarPtr buffer;
  };
  static Placement reserve_memory(Machine& machine, uint32_t buffer_bytes);
  void install_entries();
  void preload(const std::string& path);
  void on_call(Regs& regs);
  void on_tick();
  void refresh();
  // Timer B as the chip is told it, and the tick timer that counts it.
  void start_timer();
  void retime();
  void stop_timer();

  void call_load(Regs& regs);
  void call_play(Regs& regs);
  void call_stop(Regs& regs);
  void call_title(Regs& regs);
  void call_pdx_name(Regs& regs);
  void call_fade(Regs& regs);
  void call_block(Regs& regs);
  void call_devices(Regs& regs);
  void call_hook(Regs& regs);
  void call_status(Regs& regs);
  void call_buffer_size(Regs& regs);
  void call_version(Regs& regs);

  uint32_t linear(uint16_t offset) const { return FarPtr{placement_.segment, offset}.linear(); }
  uint8_t* at(uint16_t offset) { return machine_.memory().ram(linear(offset)); }
  const uint8_t* at(uint16_t offset) const { return machine_.memory().ram(linear(offset)); }
  uint8_t work8(uint16_t offset) const { return *at(uint16_t(WORK_OFFSET + offset)); }
  uint16_t work16(uint16_t offset) const;
  void set_work8(uint16_t offset, uint8_t value) { *at(uint16_t(WORK_OFFSET + offset)) = value; }
  std::span<uint8_t> song_buffer();
  void read_caller(FarPtr from, std::span<uint8_t> to) const;
  void write_caller(FarPtr to, std::span<const uint8_t> from);
  MixSettings mix() const;
  void tell_play(PlayEvent::Kind kind);

  Machine& machine_;
  unsigned version_;
  uint32_t buffer_bytes_;
  Placement placement_;
  RegisterFile opm_;
  RegisterFile ssg_;
  Devices devices_;
  PartOutput output_;
  Sequencer sequencer_{output_};
  PartRecords records_;
  TickHook hook_;
  TickTimer timer_;

  std::optional<SongLayout> song_;
  size_t song_bytes_ = 0;
  std::string song_sha1_;
  Recent<std::string> loads_;
  std::map<uint8_t, uint64_t> calls_;
  std::vector<PlayListener> play_listeners_;
};

}  // namespace machine::mxdrv
