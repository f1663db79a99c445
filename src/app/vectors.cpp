/*
 * Takes over interrupt vectors for the run, with handlers that do nothing or answer in place of
 * ZINDO. The STOP and ZINDO vectors are kept in this file's variables, so each restoring function
 * depends on its installing one having run before.
 */
#include "app/vectors.h"

#include "drivers/pcm.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace app {
namespace {

constexpr uint8_t STOP_VECTOR = 0x06;
constexpr uint8_t CTRL_C_VECTOR = 0x23;
constexpr uint8_t ZINDO_VECTOR = 0xF4;

// The dummy's work area lies in the selector's code segment, above the handler stubs.
constexpr uint16_t DUMMY_AREA = 0x8000;
constexpr uint16_t DUMMY_FRONT_BYTES = 32;
constexpr uint16_t DUMMY_WORK_BYTES = 128;

runtime::FarPtr kept_stop_vector;
runtime::FarPtr kept_zindo_vector;

}  // namespace

void install_break_guards() {
  // Has to be read before the vector is replaced, or the restore would put the empty handler back.
  kept_stop_vector = runtime::dos::get_vector(STOP_VECTOR);
  runtime::FarPtr do_nothing = runtime::install_handler([](runtime::Regs&) {});
  runtime::dos::set_vector(STOP_VECTOR, do_nothing);
  runtime::dos::set_vector(CTRL_C_VECTOR, do_nothing);
}

void restore_stop_vector() { runtime::dos::set_vector(STOP_VECTOR, kept_stop_vector); }

void install_zindo_dummy() {
  uint16_t segment = runtime::program_segments().code;
  for (uint16_t i = 0; i < DUMMY_FRONT_BYTES + DUMMY_WORK_BYTES; ++i) runtime::poke8(segment, uint16_t(DUMMY_AREA + i), 0);
  runtime::FarPtr zindo_dummy = runtime::install_handler([](runtime::Regs& regs) {
    // Function 12h gets 0x8000 + 32 = 0x8020, just past the front bytes; callers pair this offset
    // with pcm_segment.
    regs.dx = regs.ax == 0x0012 ? uint16_t(DUMMY_AREA + DUMMY_FRONT_BYTES) : 0;
    regs.ax = 0;
  });
  kept_zindo_vector = runtime::dos::get_vector(ZINDO_VECTOR);
  runtime::dos::set_vector(ZINDO_VECTOR, zindo_dummy);
  drivers::pcm_segment = zindo_dummy.seg;
}

void remove_zindo_dummy() { runtime::dos::set_vector(ZINDO_VECTOR, kept_zindo_vector); }

}  // namespace app
