// INT F1h: one small function per function number (AH).
#include <algorithm>

#include "machine/mxdrv/mxdrv.h"

namespace machine::mxdrv {

namespace {

constexpr uint8_t BLOCK_READ = 0x00;
constexpr uint8_t BLOCK_WRITE = 0x01;
constexpr uint8_t BLOCK_WORK_AREA = 0x02;
constexpr uint8_t DEVICES_ASSIGNMENT = 0x00;
constexpr uint8_t DEVICES_SET_BASE = 0x01;
constexpr uint8_t DEVICES_NAMES = 0x02;
constexpr uint8_t DEVICES_ASSIGN = 0x03;
constexpr uint8_t DEVICES_BASE = 0x04;
constexpr uint8_t HOOK_GET = 0x00;
constexpr uint8_t HOOK_INSTALL = 0x01;
constexpr uint8_t HOOK_RESUME = 0x02;
constexpr uint8_t HOOK_SUSPEND = 0x03;
constexpr uint8_t STATUS_PLAYING = 0x00;
constexpr uint8_t STATUS_TIMER_B = 0x01;
constexpr uint8_t STATUS_LOOP_COUNT = 0x02;
constexpr uint8_t STATUS_FADE_LEVEL = 0x03;
constexpr uint8_t FADE_AT_WORK_SPEED = 0xFF;
constexpr uint8_t FADER_SPEED_MASK = 0x7F;
constexpr uint64_t PARAGRAPHS_MAX = 0xFFFF;

}  // namespace

// The table is built once, on the first call. Entries not set below stay null, and on_call()
// relies on that to tell an unknown function.
const std::array<Mxdrv::Call, 256>& Mxdrv::call_table() {
  static const std::array<Call, 256> table = [] {
    std::array<Call, 256> calls{};
    calls[0x02] = &Mxdrv::call_load;
    calls[0x04] = &Mxdrv::call_play;
    calls[0x05] = &Mxdrv::call_stop;
    calls[0x08] = &Mxdrv::call_title;
    calls[0x09] = &Mxdrv::call_pdx_name;
    calls[0x0A] = &Mxdrv::call_fade;
    calls[0x0C] = &Mxdrv::call_block;
    calls[0x0D] = &Mxdrv::call_devices;
    calls[0x0E] = &Mxdrv::call_hook;
    calls[0x10] = &Mxdrv::call_status;
    calls[0x12] = &Mxdrv::call_buffer_size;
    calls[0xFF] = &Mxdrv::call_version;
    return calls;
  }();
  return table;
}

// The count goes up before the lookup, so functions without an entry show up in the dump's call
// counts too. For those the registers are left as they came.
void Mxdrv::on_call(Regs& regs) {
  ++calls_[regs.ah()];
  if (Call call = call_table()[regs.ah()]) (this->*call)(regs);
}

void Mxdrv::read_caller(FarPtr from, std::span<uint8_t> to) const {
  for (size_t i = 0; i < to.size(); ++i) to[i] = machine_.memory().read8((from + uint16_t(i)).linear());
}

void Mxdrv::write_caller(FarPtr to, std::span<const uint8_t> from) {
  for (size_t i = 0; i < from.size(); ++i) machine_.memory().write8((to + uint16_t(i)).linear(), from[i]);
}

void Mxdrv::call_load(Regs& regs) {
  // CX alone sets the length, at most 65535 bytes; with CX = 0 an empty song goes to load(), which
  // decides on it.
  std::vector<uint8_t> song(regs.cx);
  read_caller(regs.ds_bx(), song);
  // Carry is the inverse of load()'s result: set means refused.
  regs.set_carry(!load(song));
}

void Mxdrv::call_play(Regs&) { play(); }

void Mxdrv::call_stop(Regs&) { stop(); }

void Mxdrv::call_title(Regs& regs) {
  regs.ds = segment();
  regs.bx = TITLE_OFFSET;
}

void Mxdrv::call_pdx_name(Regs& regs) {
  regs.ds = segment();
  regs.bx = PDX_OFFSET;
}

// The mask applies to both sources of the speed: AL = 85h fades at speed 5, and a work area byte
// of FFh gives 7Fh.
void Mxdrv::call_fade(Regs& regs) {
  uint8_t speed = regs.al() == FADE_AT_WORK_SPEED ? work8(WORK_FADER_SPEED) : regs.al();
  fade(speed & FADER_SPEED_MASK);
}

void Mxdrv::call_block(Regs& regs) {
  // The span lies directly over the driver's own memory, so the write case fills the block in
  // place.
  std::span<uint8_t> block(at(BLOCK_OFFSET), BLOCK_BYTES);
  switch (regs.al()) {
    case BLOCK_READ:
      write_caller(regs.ds_bx(), block);
      break;
    case BLOCK_WRITE:
      read_caller(regs.ds_bx(), block);
      // Called after the copy, so that it works with the new bytes.
      refresh();
      break;
    case BLOCK_WORK_AREA:
      // Only BX is set here; DS stays the caller's, whereas the title and bank name calls set
      // both.
      regs.bx = WORK_OFFSET;
      break;
  }
}

void Mxdrv::call_devices(Regs& regs) {
  // Scratch for the two cases that read from the caller; read_caller() fills its full size before
  // it is used.
  Assignment assignment{};
  switch (regs.al()) {
    case DEVICES_ASSIGNMENT:
      write_caller(regs.ds_bx(), devices_.assignment());
      break;
    case DEVICES_SET_BASE:
      read_caller(regs.ds_bx(), assignment);
      devices_.set_base(assignment);
      break;
    case DEVICES_NAMES:
      for (int device = 0; device < DEVICE_NAME_SLOTS; ++device) {
        // Each name has a fixed slot, so device 3 starts 3 × DEVICE_NAME_BYTES after BX. All slots
        // are written, while AL returns DEVICE_COUNT.
        write_caller(regs.ds_bx() + uint16_t(device * DEVICE_NAME_BYTES), devices_.name(device));
      }
      regs.set_al(DEVICE_COUNT);
      break;
    case DEVICES_ASSIGN:
      read_caller(regs.ds_bx(), assignment);
      devices_.assign(assignment);
      refresh();
      break;
    case DEVICES_BASE:
      write_caller(regs.ds_bx(), devices_.base());
      break;
  }
}

void Mxdrv::call_hook(Regs& regs) {
  switch (regs.al()) {
    case HOOK_GET:
      regs.ds = hook_.current().seg;
      regs.bx = hook_.current().off;
      break;
    case HOOK_INSTALL:
      hook_.install(regs.ds_bx());
      break;
    case HOOK_RESUME:
      hook_.resume();
      break;
    case HOOK_SUSPEND:
      hook_.suspend();
      break;
  }
}

// The answers come from the sequencer and timer_b(), not from the mirrors in the work area, so a
// program that overwrites those mirrors does not change them.
void Mxdrv::call_status(Regs& regs) {
  switch (regs.al()) {
    case STATUS_PLAYING:
      regs.bx = sequencer_.playing() ? 1 : 0;
      break;
    case STATUS_TIMER_B:
      regs.bx = timer_b();
      break;
    case STATUS_LOOP_COUNT:
      regs.bx = sequencer_.loop_count();
      break;
    case STATUS_FADE_LEVEL:
      regs.bx = sequencer_.fade_level();
      break;
    default:
      regs.bx = 0;
      break;
  }
}

void Mxdrv::call_buffer_size(Regs& regs) {
  // Rounds up, so 17 bytes take 2 paragraphs. The sum is made in 64 bits so that adding 15 cannot
  // wrap, and the cap comes before the narrowing: 100000h bytes are 10000h paragraphs, which would
  // otherwise become 0 instead of FFFFh.
  regs.bx = uint16_t(std::min((uint64_t{buffer_bytes_} + 15) / 16, PARAGRAPHS_MAX));
}

void Mxdrv::call_version(Regs& regs) {
  // A version_ of 123 gives AH = 1 and AL = 23.
  regs.set_ah(uint8_t(version_ / 100));
  regs.set_al(uint8_t(version_ % 100));
}

}  // namespace machine::mxdrv
