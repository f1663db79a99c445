/*
 * Wraps the resident MXDRV driver, called through interrupt F1h with the function code in AX and a
 * buffer address, where one is passed, in DS:BX. mxdrv_version has to run before the work-area
 * accessors, because it records the segment they use. They also add mxdrv_work, which starts at 0
 * and which the functions here leave for the caller to set.
 */
#include "drivers/mxdrv.h"

#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace drivers {

using runtime::FarPtr;
using runtime::Regs;

uint16_t mxdrv_segment = 0;
uint16_t mxdrv_work = 0;

namespace {

constexpr uint8_t MXDRV_VECTOR = 0xF1;
constexpr uint16_t MXDRV_SIGNATURE_OFFSET = 0x100;
constexpr char MXDRV_SIGNATURE[] = "mxdrv";

Regs call(uint16_t ax, FarPtr buffer = {}) {
  Regs regs;
  regs.ax = ax;
  regs.ds = buffer.seg;
  regs.bx = buffer.off;
  runtime::int86(MXDRV_VECTOR, regs);
  return regs;
}

}  // namespace

uint16_t mxdrv_version() {
  // Stored before the signature test, so the segment changes even when 0 is returned.
  mxdrv_segment = runtime::dos::get_vector(MXDRV_VECTOR).seg;
  // The name is compared in memory first, so the interrupt is not raised when the vector leads to
  // something else.
  for (uint16_t i = 0; i < 5; ++i) {
    if (runtime::peek8(mxdrv_segment, uint16_t(MXDRV_SIGNATURE_OFFSET + i)) != uint8_t(MXDRV_SIGNATURE[i])) return 0;
  }
  Regs regs = call(0xFF00);
  // AH counts hundreds: AH 2 and AL 6 give 206.
  return uint16_t(regs.ah() * 100 + regs.al());
}

bool mxdrv_load(FarPtr song, uint16_t length) {
  // Built by hand because call() has no way to pass the length in CX.
  Regs regs;
  regs.ax = 0x0200;
  regs.ds = song.seg;
  regs.bx = song.off;
  regs.cx = length;
  runtime::int86(MXDRV_VECTOR, regs);
  // The result is the carry flag itself, true when the driver returns with it set.
  return regs.carry();
}

void mxdrv_play() { call(0x0400); }
void mxdrv_stop() { call(0x0500); }

FarPtr mxdrv_title() { return call(0x0800).ds_bx(); }
FarPtr mxdrv_pdx_name() { return call(0x0900).ds_bx(); }
void mxdrv_fade() { call(0x0AFF); }

void mxdrv_read_block(FarPtr block) { call(0x0C00, block); }
void mxdrv_write_block(FarPtr block) { call(0x0C01, block); }
uint16_t mxdrv_work_area() { return call(0x0C02).bx; }

// The function number fills the low byte of AX, so 1 calls 0D01h.
uint8_t mxdrv_devices(uint8_t function, FarPtr buffer) { return call(uint16_t(0x0D00 | function), buffer).al(); }

FarPtr mxdrv_current_hook() { return call(0x0E00).ds_bx(); }
void mxdrv_install_hook(FarPtr hook) { call(0x0E01, hook); }
void mxdrv_resume_hook() { call(0x0E02); }
void mxdrv_suspend_hook() { call(0x0E03); }

uint16_t mxdrv_status(uint8_t n) { return call(uint16_t(0x1000 | n)).bx; }
uint16_t mxdrv_mml_size() { return call(0x1200).bx; }

uint8_t mxdrv_work_byte(uint16_t offset) { return runtime::peek8(mxdrv_segment, uint16_t(mxdrv_work + offset)); }
void mxdrv_set_work_byte(uint16_t offset, uint8_t value) {
  runtime::poke8(mxdrv_segment, uint16_t(mxdrv_work + offset), value);
}
uint16_t mxdrv_work_word(uint16_t offset) { return runtime::peek16(mxdrv_segment, uint16_t(mxdrv_work + offset)); }
void mxdrv_set_work_word(uint16_t offset, uint16_t value) {
  runtime::poke16(mxdrv_segment, uint16_t(mxdrv_work + offset), value);
}

}  // namespace drivers
