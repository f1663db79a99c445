#include "app/vsync.h"

#include <algorithm>

#include "drivers/mxdrv.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace app {

int16_t saved_tempo = 0;

namespace {

// The key-state bitmap of the keyboard BIOS: GRPH (73h) and f·4, f·5 (65h, 66h).
constexpr uint16_t BITMAP_SEGMENT = 0x0000;
constexpr uint16_t BITMAP_SHIFT_KEYS = 0x0538;
constexpr uint16_t BITMAP_FUNCTION_KEYS = 0x0536;
constexpr uint8_t BIT_GRPH = 0x08;
constexpr uint8_t BIT_F4 = 0x20;
constexpr uint8_t BIT_F5 = 0x40;

constexpr uint8_t ACTING_TICK = 4;

// The handler's own state, beside the handler. The routine gets the interrupted
// registers in `regs` and never writes them, and its locals live in its own frame,
// so it needs neither the interrupted stack nor the interrupted data segment.
struct VsyncState {
  runtime::FarPtr kept_vector;
  uint8_t tick = 0;
  bool grph_seen = false;
  bool f4_seen = false;
  bool f5_seen = false;
  bool boost_active = false;
};

VsyncState vsync;

int16_t tempo_word() { return int16_t(drivers::mxdrv_work_word(drivers::MXDRV_WORK_TEMPO)); }
void set_tempo_word(int value) { drivers::mxdrv_set_work_word(drivers::MXDRV_WORK_TEMPO, uint16_t(value)); }

// Only the first held key of GRPH, f·4, f·5 counts on a tick.
void sample_keys() {
  if (runtime::peek8(BITMAP_SEGMENT, BITMAP_SHIFT_KEYS) & BIT_GRPH) {
    vsync.grph_seen = true;
    return;
  }
  uint8_t function_keys = runtime::peek8(BITMAP_SEGMENT, BITMAP_FUNCTION_KEYS);
  if (function_keys & BIT_F4) {
    vsync.f4_seen = true;
  } else if (function_keys & BIT_F5) {
    vsync.f5_seen = true;
  }
}

void act_on_keys() {
  if (vsync.grph_seen) {
    if (!vsync.boost_active) {
      vsync.boost_active = true;
      tempo_adjust(TEMPO_BOOST);
    }
  } else {
    if (vsync.boost_active) {
      tempo_adjust(TEMPO_RESTORE);
      vsync.boost_active = false;
    }
    if (vsync.f4_seen) {
      tempo_adjust(TEMPO_DOWN);
    } else if (vsync.f5_seen) {
      tempo_adjust(TEMPO_UP);
    }
  }
  vsync.grph_seen = vsync.f4_seen = vsync.f5_seen = false;
}

}  // namespace

void install_vsync_hook() {
  vsync = {};
  vsync.kept_vector = runtime::dos::get_vector(VSYNC_VECTOR);
  runtime::dos::set_vector(VSYNC_VECTOR, runtime::install_handler(vsync_handler));
  {
    runtime::InterruptsDisabled guard;
    runtime::out8(PORT_PIC_MASK, uint8_t(runtime::in8(PORT_PIC_MASK) & ~IRQ_VSYNC_MASK_BIT));
  }
  runtime::out8(PORT_VSYNC_ARM, 0);
}

void remove_vsync_hook() {
  {
    runtime::InterruptsDisabled guard;
    runtime::out8(PORT_PIC_MASK, uint8_t(runtime::in8(PORT_PIC_MASK) | IRQ_VSYNC_MASK_BIT));
  }
  runtime::dos::set_vector(VSYNC_VECTOR, vsync.kept_vector);
}

void vsync_handler(runtime::Regs&) {
  if (vsync.tick < ACTING_TICK) {
    ++vsync.tick;
    sample_keys();
  } else {
    vsync.tick = 0;
    act_on_keys();
  }
  runtime::out8(PORT_VSYNC_ARM, 0);
  runtime::out8(PORT_PIC_COMMAND, PIC_END_OF_INTERRUPT);
}

void tempo_adjust(TempoOperation operation) {
  const int tempo = tempo_word();
  switch (operation) {
    case TEMPO_BOOST:
      saved_tempo = int16_t(tempo);
      set_tempo_word(std::min(tempo + TEMPO_BOOST_STEP, int{TEMPO_HIGHEST}));
      break;
    case TEMPO_RESTORE: set_tempo_word(saved_tempo); break;
    case TEMPO_UP:
      if (tempo != TEMPO_HIGHEST) set_tempo_word(tempo + 1);
      break;
    case TEMPO_DOWN:
      if (tempo > TEMPO_LOWEST) set_tempo_word(tempo - 1);
      break;
  }
}

}  // namespace app
