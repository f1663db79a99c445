#pragma once
// The processor as the machine sees it: the interrupt vector table as real far
// pointers at 0000:0000, the interrupt flag, and the routines that far addresses lead
// to. Every routine is a C++ function registered at a far address; a software
// interrupt reads the vector from memory and runs whatever is registered there.

#include <cstdint>
#include <unordered_map>

#include "machine/core/memory.h"
#include "machine/core/pic.h"
#include "machine/core/stop_gate.h"
#include "runtime/platform.h"

namespace machine {

using runtime::FarPtr;
using runtime::Handler;
using runtime::Regs;

class Cpu {
 public:
  // The flag set while a request waits wakes `clock` (clock.h), so that the next
  // platform call serves it.
  Cpu(Memory& memory, Pic& pic, StopGate& stop, Clock& clock);

  bool interrupt_flag() const { return interrupt_flag_; }
  void set_interrupt_flag(bool on) {
    interrupt_flag_ = on;
    if (on && pic_.any_unmasked_request()) clock_.wake();
  }

  // Gives `handler` the next free far address in `segment` (entries 4 bytes apart from
  // offset `first_offset`, as short jump stubs would lie).
  FarPtr register_handler(uint16_t segment, Handler handler, uint16_t first_offset = 0);
  void register_handler_at(FarPtr at, Handler handler);
  // A routine of the running program: each call of it runs as a routine entered, which
  // a stop does not unwind (stop_gate.h).
  FarPtr register_program_routine(uint16_t segment, Handler handler);
  bool has_handler(FarPtr at) const;

  FarPtr vector(uint8_t number) const;
  void set_vector(uint8_t number, FarPtr target);

  // INT n: the handler runs with the interrupt flag clear; IRET gives the flag back.
  void software_interrupt(uint8_t number, Regs& regs);
  // CALL FAR: the interrupt flag stays as it is.
  void far_call(FarPtr target, Regs& regs);
  // Serves every hardware request the PIC lets through while the flag is set, each as a
  // routine entered; none once a stop is due. Asked at every platform call, when almost
  // always nothing requests: that answer stays inline.
  void deliver_pending_interrupts() {
    if (interrupt_flag_ && pic_.any_unmasked_request()) serve_pending_interrupts();
  }

  // Calls to far addresses with no routine: counted, and they return at once.
  uint64_t stray_calls() const { return stray_calls_; }

 private:
  struct Routine {
    Handler handler;
    bool program;
  };
  void run(FarPtr target, Regs& regs);
  void serve_pending_interrupts();
  FarPtr register_next(uint16_t segment, Routine routine, uint16_t first_offset);

  Memory& memory_;
  Pic& pic_;
  StopGate& stop_;
  Clock& clock_;
  bool interrupt_flag_ = true;
  std::unordered_map<uint32_t, Routine> handlers_;
  std::unordered_map<uint16_t, uint16_t> next_offset_;
  uint64_t stray_calls_ = 0;
};

}  // namespace machine
