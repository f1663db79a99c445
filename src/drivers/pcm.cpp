/*
 * Talks to the PCM driver through INT F4h. A wrapper puts the function number and arguments into a
 * fresh register set, raises the interrupt and reads its answer from the registers that come back.
 * pcm_version differs: it reads the driver's header in memory and raises no interrupt, so it can
 * be called before anyone knows whether the driver is resident.
 */
#include "drivers/pcm.h"

#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace drivers {

using runtime::FarPtr;
using runtime::Regs;

uint16_t pcm_segment = 0;
uint16_t pcm_work = 0;
uint16_t zindo_version = 0;

namespace {

constexpr uint8_t ZINDO_VECTOR = 0xF4;
constexpr char ZINDO_SIGNATURE[] = "ZINDO";

Regs call(Regs regs) {
  runtime::int86(ZINDO_VECTOR, regs);
  return regs;
}

// AH selects the function and AL carries its argument: appending to slot 100 makes AX 0564h.
Regs with_ax(uint16_t ax, uint16_t dx = 0) {
  Regs regs;
  regs.ax = ax;
  regs.dx = dx;
  return regs;
}

PcmPair pair_of(const Regs& regs) { return {regs.dh(), regs.dl()}; }
uint16_t dx_of(PcmPair pair) { return uint16_t(pair.high << 8 | pair.low); }

}  // namespace

// The segment is stored before the signature is checked, so pcm_segment changes even when 0 is
// returned. Version bytes 2 and 15 give 215.
uint16_t pcm_version() {
  FarPtr header = runtime::dos::get_vector(ZINDO_VECTOR);
  pcm_segment = header.seg;
  for (uint16_t i = 0; i < 5; ++i) {
    if (runtime::peek8(header + uint16_t(3 + i)) != uint8_t(ZINDO_SIGNATURE[i])) return 0;
  }
  return uint16_t(runtime::peek8(header + 9) * 100 + runtime::peek8(header + 10));
}

uint16_t pcm_work_area() { return call(with_ax(0x0012)).dx; }
PcmPair pcm_get_volume() { return pair_of(call(with_ax(0x0020))); }
void pcm_set_volume(PcmPair volume) { call(with_ax(0x0021, dx_of(volume))); }
PcmPair pcm_get_state() { return pair_of(call(with_ax(0x0022))); }
void pcm_set_state(PcmPair state) { call(with_ax(0x0023, dx_of(state))); }
PcmPair pcm_get_switches() { return pair_of(call(with_ax(0x0024))); }
void pcm_set_switches(PcmPair switches) { call(with_ax(0x0025, dx_of(switches))); }
PcmPair pcm_get_effect() { return pair_of(call(with_ax(0x0026, 0))); }
void pcm_clear() { call(with_ax(0x0900)); }

bool pcm_append(uint8_t slot, FarPtr data, uint16_t length) {
  Regs regs = with_ax(uint16_t(0x0500 | slot));
  regs.ds = data.seg;
  regs.si = data.off;
  regs.cx = length;
  return call(regs).al() != 0;
}

void pcm_discard(uint8_t slot) { call(with_ax(uint16_t(0x0400 | slot))); }

bool pcm_register(uint8_t slot, bool eight_bit) {
  Regs regs = with_ax(uint16_t(0x0600 | slot), 0x0101);
  regs.bx = 0x4000;
  regs.set_cl(1);
  regs.set_ch(eight_bit ? 1 : 0);
  return call(regs).al() != 0;
}

}  // namespace drivers
