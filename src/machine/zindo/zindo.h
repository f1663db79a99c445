#pragma once
// ZINDO, the resident PCM driver (INT F4h), and the sample memory of its board.
//
// Resident segment:
//   0000  EB 09 90   entry, where the INT F4h vector points: a jump over the header
//   0003  "ZINDO"    signature
//   0008  variant
//   0009  a, b       version a x 100 + b
//   000B  CF         IRET
//   0010  32 bytes in front of the work area, free for the programs that use it:
//   002C    bench_result (W - 4), the bench_count increments of the last second
//   002E    bench_count (W - 2), raised by the program being benched
//   0030  W, the work area, 128 bytes: the owner tag at W, its bank name at W + 6
//
// INT F4h (AL = 0 on success; a refusal: 1 the sample memory is full, 2 the slot holds
// no data, 3 no slot 100-195, 4 no such sample width; FFh an unknown call):
//   AH = 00h, AL = 12h  DX = W
//             AL = 20h / 21h  get / set the two 4-bit volumes in DH, DL
//             AL = 22h / 23h  get / set the state pair in DH, DL
//             AL = 24h / 25h  get / set the switches: bit 0 of DH volume control,
//                             bit 0 of DL multi channel
//             AL = 26h  DH, DL = the two effect values (feedback, delay)
//   AH = 04h  discard slot AL
//   AH = 05h  append CX bytes at DS:SI to slot AL
//   AH = 06h  register slot AL, CH = 1 for 8-bit, 0 for 16-bit data
//   AH = 09h  clear every slot
//
// The board's sound. MXDRV plays a note on PCM part P-W with its PCM8 volume (0-15, 8
// the sample as stored, 0 silent), pan (bit 0 left, bit 1 right) and ADPCM rate (the
// slot read slower below rate 4); part k plays on voice k, note n is slot 100 + n.
// What ZINDO does to the board goes to its listeners with the virtual time (the
// machine's sound mixes it). The settings mean:
//   volume pair  the board's two output levels, 15 full, each step below 2 dB
//                quieter, 0 silent: DH the OPNA side (FM and SSG), DL the PCM. The
//                selector's "OPNA/PCM volume" moves DH 0-15 with DL at 15, then DL
//                15-0 with DH at 15: a balance between the two.
//   switches     DH bit 0 "Volume control": off plays every voice as stored,
//                whatever its PCM8 volume. DL bit 0 "Multi channel": off plays part
//                P alone; Q-W stop and stay silent.
// Power-on: volume pair 15, 15; both switches on.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine/machine.h"
#include "machine/zindo/sample_memory.h"

namespace machine::zindo {

constexpr uint8_t ZINDO_VECTOR = 0xF4;
constexpr uint16_t ZINDO_PARAGRAPHS = 0x10;
constexpr uint16_t ZINDO_WORK_OFFSET = 0x0030;
constexpr uint16_t ZINDO_WORK_SIZE = 128;
constexpr uint16_t ZINDO_BENCH_RESULT_OFFSET = ZINDO_WORK_OFFSET - 4;
constexpr uint16_t ZINDO_BENCH_COUNT_OFFSET = ZINDO_WORK_OFFSET - 2;
// The owner tag as the selector leaves it, and the bank name behind it.
constexpr char ZINDO_OWNER_TAG[] = "HERVO";
constexpr uint16_t ZINDO_BANK_NAME_OFFSET = ZINDO_WORK_OFFSET + 6;
constexpr size_t ZINDO_BANK_NAME_MAX = 12;
constexpr unsigned ZINDO_VERSION_MAX = 255 * 100 + 99;

constexpr int PCM_PARTS = 8;
constexpr uint8_t PCM8_UNITY = 8;
constexpr uint8_t PAN_BOTH = 3;
constexpr uint8_t RATE_15K = 4;  // the rate the slots were made for
constexpr uint8_t OUTPUT_LEVEL_FULL = 15;
// A sample event for every slot at once (a clear).
constexpr int EVERY_SLOT = -1;
// The slots hold 15,625 Hz ADPCM material resampled to 16,540 Hz.
constexpr uint32_t SOURCE_RATE_HZ = 15'625;
constexpr uint32_t SLOT_RATE_HZ = 16'540;
// A note read at each rate index 0-7 of the ADPCM mode, in twelfths of the slot's own
// speed: the rate over 15,625 Hz (3,906.25, 5,208.33, 7,812.5, 10,416.67, 15,625 Hz,
// and 5-7 as the X68000's output call makes them: 15,625, 7,812.5, 10,416.67 Hz).
constexpr uint8_t SPEED_UNITY = 12;
constexpr std::array<uint8_t, 8> RATE_SPEED = {3, 4, 6, 8, 12, 12, 6, 8};

// How MXDRV plays a note: the PCM8 volume (0-15, 8 as stored), the pan (bit 0 left,
// bit 1 right), the ADPCM rate index (only bits 0-2 count), and whether the sample's
// length is read as the 9-track ADPCM part reads it: its low 16 bits, at most FF00h
// bytes of 4-bit codes.
struct PcmNote {
  uint8_t volume = PCM8_UNITY;
  uint8_t pan = PAN_BOTH;
  uint8_t rate = RATE_15K;
  bool short_lengths = false;
};

// The slot frames a note plays of a sample of `frames` frames: all of it, or what a
// 16-bit length of codes leaves.
uint32_t played_frames(uint32_t frames, bool short_lengths);

// A byte pair that the calls get and set in DH, DL.
struct BytePair {
  uint8_t high = 0;
  uint8_t low = 0;
};

// The gain of an output level of the volume pair: 1 at 15, 0 at 0.
float output_level_gain(uint8_t level);

// One change to the board's sound, at its virtual time.
struct PcmEvent {
  enum Kind : uint8_t {
    NOTE_ON,   // `voice` starts the sample of `slot` at `volume`, `pan` and `speed`,
               // `frames` of it
    NOTE_OFF,  // `voice` stops
    LEVEL,     // `voice` goes on at `volume` and `pan`
    OUTPUT,    // the volume pair is now `output`
    SAMPLE,    // the sample of `slot` (or EVERY_SLOT) was replaced or forgotten
  };
  Kind kind;
  Nanoseconds time_ns = 0;
  int voice = 0;
  int slot = 0;
  uint8_t volume = 0;
  uint8_t pan = 0;
  uint8_t speed = SPEED_UNITY;  // in twelfths of the slot's own speed
  uint32_t frames = 0;
  BytePair output{};
};

class Zindo {
 public:
  explicit Zindo(Machine& machine);

  using Listener = std::function<void(const PcmEvent&)>;
  void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }

  // MXDRV plays note `note` on PCM part `pcm_part` (0 = P ... 7 = W): slot 100 + note.
  // MXDRV calls this only for parts that its block does not mute.
  void play_note(int pcm_part, uint8_t note, const PcmNote& how = {});
  // Key off, or the part was switched off.
  void stop_note(int pcm_part);

  uint16_t segment() const { return segment_; }
  const SampleMemory& samples() const { return samples_; }
  BytePair volume() const { return volume_; }
  BytePair state() const { return state_; }
  BytePair switches() const { return switches_; }
  BytePair effect() const { return effect_; }
  uint64_t clears() const { return clears_; }

  nlohmann::json state_json() const;

 private:
  using Call = void (Zindo::*)(Regs&);

  // What a part plays now, as MXDRV asked for it.
  struct Part {
    bool sounding = false;
    uint8_t volume = PCM8_UNITY;
    uint8_t pan = PAN_BOTH;
  };

  // Voices and their listeners (zindo_voices.cpp).
  bool part_plays(int pcm_part) const;
  uint8_t heard_volume(const Part& part) const;
  void emit(PcmEvent event);
  void sample_changed(int slot);
  void apply_switches();

  void write_header(unsigned version);
  void hold_bank(const std::string& name);
  void install_calls();
  void dispatch(Regs& regs);
  void bench_second();
  uint16_t read_word(uint16_t offset) const;
  void write_word(uint16_t offset, uint16_t value);
  std::string read_text(uint16_t offset, size_t max_bytes) const;

  // AH = 00h, by AL.
  void work_area(Regs& regs);
  void get_volume(Regs& regs);
  void set_volume(Regs& regs);
  void get_state(Regs& regs);
  void set_state(Regs& regs);
  void get_switches(Regs& regs);
  void set_switches(Regs& regs);
  void get_effect(Regs& regs);
  // By AH.
  void settings(Regs& regs);
  void discard(Regs& regs);
  void append(Regs& regs);
  void register_sample(Regs& regs);
  void clear(Regs& regs);

  Machine& machine_;
  uint16_t segment_;
  unsigned version_;
  SampleMemory samples_;
  std::vector<uint8_t> append_block_;
  std::array<Call, 256> calls_{};
  std::array<Call, 256> settings_calls_{};
  BytePair volume_{15, 15};
  BytePair state_{0, 0};
  BytePair switches_{1, 1};
  BytePair effect_{0, 0};
  uint64_t clears_ = 0;
  std::array<Part, PCM_PARTS> parts_{};
  std::vector<Listener> listeners_;
  uint16_t bench_count_at_second_ = 0;
  Nanoseconds next_bench_ns_ = 0;
};

}  // namespace machine::zindo
