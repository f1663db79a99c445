/*
 * Turns far addresses into calls of C++ functions. Registration files each routine under its
 * linear address, and software interrupts, far calls and hardware interrupts end in run(), which
 * looks that address up. An interrupt reads its target from the vector table in RAM at the moment
 * of the call, so the pointer stored there last decides what runs.
 */
#include "machine/core/cpu.h"

namespace machine {

Cpu::Cpu(Memory& memory, Pic& pic, StopGate& stop, Clock& clock)
    : memory_(memory), pic_(pic), stop_(stop), clock_(clock) {}

// `first_offset` counts only for the first registration in a segment; later ones continue 4 bytes
// after the previous, as in 0, 4, 8.
FarPtr Cpu::register_next(uint16_t segment, Routine routine, uint16_t first_offset) {
  auto [it, fresh] = next_offset_.try_emplace(segment, first_offset);
  FarPtr at{segment, it->second};
  it->second = uint16_t(it->second + 4);
  handlers_[at.linear()] = std::move(routine);
  return at;
}

FarPtr Cpu::register_handler(uint16_t segment, Handler handler, uint16_t first_offset) {
  return register_next(segment, {std::move(handler), false}, first_offset);
}

FarPtr Cpu::register_program_routine(uint16_t segment, Handler handler) {
  return register_next(segment, {std::move(handler), true}, 0);
}

void Cpu::register_handler_at(FarPtr at, Handler handler) { handlers_[at.linear()] = {std::move(handler), false}; }

bool Cpu::has_handler(FarPtr at) const { return handlers_.contains(at.linear()); }

FarPtr Cpu::vector(uint8_t number) const {
  const uint8_t* entry = memory_.ram(uint32_t{number} * 4);
  // Offset first, then segment, low bytes first: vector 21h lies at 84h to 87h.
  return {uint16_t(entry[2] | (entry[3] << 8)), uint16_t(entry[0] | (entry[1] << 8))};
}

void Cpu::set_vector(uint8_t number, FarPtr target) {
  uint8_t* entry = memory_.ram(uint32_t{number} * 4);
  entry[0] = uint8_t(target.off);
  entry[1] = uint8_t(target.off >> 8);
  entry[2] = uint8_t(target.seg);
  entry[3] = uint8_t(target.seg >> 8);
}

void Cpu::run(FarPtr target, Regs& regs) {
  auto it = handlers_.find(target.linear());
  if (it == handlers_.end()) {
    ++stray_calls_;
    return;
  }
  // A copy: the routine may register or replace routines while it runs.
  Routine routine = it->second;
  if (routine.program) {
    stop_.run_routine([&] { routine.handler(regs); });
  } else {
    routine.handler(regs);
  }
}

void Cpu::software_interrupt(uint8_t number, Regs& regs) {
  // IRET gives the flag back, also when the routine is left by an exception (a
  // process that ends inside a DOS call, a run time's critical-error return).
  struct Iret {
    Cpu& cpu;
    bool was_enabled;
    // Goes through the setter, so that a request that came in meanwhile wakes the clock.
    ~Iret() { cpu.set_interrupt_flag(was_enabled); }
  } iret{*this, interrupt_flag_};
  interrupt_flag_ = false;
  run(vector(number), regs);
}

void Cpu::far_call(FarPtr target, Regs& regs) { run(target, regs); }

void Cpu::serve_pending_interrupts() {
  // Asked again after each routine, which may itself have brought about a stop.
  while (interrupt_flag_ && !stop_.due()) {
    std::optional<int> irq = pic_.next_deliverable();
    if (!irq) return;
    uint8_t number = pic_.acknowledge(*irq);
    Regs regs;
    stop_.run_routine([&] { software_interrupt(number, regs); });
  }
}

}  // namespace machine
