#pragma once
// The held-key tempo control on the CRT's vertical-sync interrupt (IRQ 2, INT 0Ah).
// On four of every five interrupts the handler samples the key-state bitmap for GRPH,
// f·4 and f·5; on the fifth it acts on what it saw: GRPH plays the song 50 faster for
// as long as it is held, f·4 lowers and f·5 raises the tempo by one per cycle. It
// changes nothing but its own state, the saved tempo and MXDRV's tempo word.
//
// 00h  master 8259 command: 20h end of interrupt
// 02h  master 8259 mask: bit 2 masks IRQ 2, the vertical sync
// 64h  CRTC: any write arms the interrupt for the next vertical sync

#include <cstdint>

#include "runtime/regs.h"

namespace app {

constexpr uint16_t PORT_PIC_COMMAND = 0x00;
constexpr uint16_t PORT_PIC_MASK = 0x02;
constexpr uint16_t PORT_VSYNC_ARM = 0x64;
constexpr uint8_t PIC_END_OF_INTERRUPT = 0x20;
constexpr uint8_t IRQ_VSYNC_MASK_BIT = 0x04;
constexpr uint8_t VSYNC_VECTOR = 0x0A;

constexpr int TEMPO_BOOST_STEP = 50;
constexpr int16_t TEMPO_HIGHEST = 255;
constexpr int16_t TEMPO_LOWEST = -255;

enum TempoOperation { TEMPO_BOOST, TEMPO_RESTORE, TEMPO_UP, TEMPO_DOWN };

// The tempo word as it was before the GRPH boost.
extern int16_t saved_tempo;

// Keeps INT 0Ah, points it at vsync_handler with the handler's state fresh, lets IRQ 2
// through the interrupt controller and arms the first interrupt.
void install_vsync_hook();
// Masks IRQ 2 and puts the kept vector back. A boost still active stays in the word.
void remove_vsync_hook();
// The interrupt routine; it runs with interrupts disabled from start to end and leaves
// the interrupted registers as they were.
void vsync_handler(runtime::Regs& regs);
// One step on MXDRV's tempo word.
void tempo_adjust(TempoOperation operation);

}  // namespace app
