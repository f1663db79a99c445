// INT 21h: the dispatcher, and the functions that keep no state of their own.
#include "machine/core/clock.h"
#include "machine/dos/dos.h"
#include "machine/dos/guest_memory.h"
#include "runtime/dos.h"

namespace machine::dos {

namespace {

constexpr size_t MAX_STDOUT_BYTES = 1 << 20;
constexpr uint32_t CENTISECONDS_PER_DAY = 24 * 60 * 60 * 100;
constexpr Nanoseconds NS_PER_CENTISECOND = 10 * NS_PER_MS;

}  // namespace

const std::array<Dos::Function, 256>& Dos::functions() {
  static const std::array<Function, 256> table = [] {
    std::array<Function, 256> t;
    t.fill(&Dos::invalid_function);
    t[0x00] = &Dos::terminate_program;
    t[0x09] = &Dos::print_string;
    t[0x0E] = &Dos::select_drive;
    t[0x19] = &Dos::current_drive;
    t[0x1A] = &Dos::set_dta;
    t[0x25] = &Dos::set_vector;
    t[0x2C] = &Dos::get_time;
    t[0x2F] = &Dos::get_dta;
    t[0x35] = &Dos::get_vector;
    t[0x37] = &Dos::switch_character;
    t[0x3B] = &Dos::change_directory;
    t[0x3D] = &Dos::open_file;
    t[0x3E] = &Dos::close_file;
    t[0x3F] = &Dos::read_file;
    t[0x42] = &Dos::seek_file;
    t[0x47] = &Dos::get_directory;
    t[0x48] = &Dos::allocate_memory;
    t[0x49] = &Dos::free_memory;
    t[0x4A] = &Dos::resize_memory;
    t[0x4B] = &Dos::exec;
    t[0x4C] = &Dos::exit_program;
    t[0x4D] = &Dos::child_exit_code;
    t[0x4E] = &Dos::find_first;
    t[0x4F] = &Dos::find_next;
    return t;
  }();
  return table;
}

void Dos::int21(Regs& r) {
  // Outside any process (a stray INT 21h from the host side) there is nothing to serve.
  if (processes_.empty()) return invalid_function(r);
  r.set_carry(false);
  (this->*functions()[r.ah()])(r);
}

void Dos::invalid_function(Regs& r) { fail(r, runtime::dos::ERROR_INVALID_FUNCTION); }

void Dos::terminate_program(Regs&) { terminate(0, Termination::NORMAL); }

void Dos::exit_program(Regs& r) { terminate(r.al(), Termination::NORMAL); }

void Dos::child_exit_code(Regs& r) {
  r.set_al(last_exit_code_);
  r.set_ah(uint8_t(last_termination_));
}

// Standard output is kept as bytes; the front ends show it. A string without its
// "$" ends at the end of its segment.
void Dos::print_string(Regs& r) {
  Memory& memory = machine_.memory();
  for (uint32_t i = 0; i < 0x10000; ++i) {
    uint8_t c = memory.read8((r.ds_dx() + uint16_t(i)).linear());
    if (c == '$') break;
    if (stdout_.size() < MAX_STDOUT_BYTES) stdout_ += char(c);
  }
  r.set_al('$');
}

void Dos::set_dta(Regs& r) { process().dta = r.ds_dx(); }

void Dos::get_dta(Regs& r) {
  r.es = process().dta.seg;
  r.bx = process().dta.off;
}

void Dos::set_vector(Regs& r) { machine_.cpu().set_vector(r.al(), r.ds_dx()); }

void Dos::get_vector(Regs& r) {
  FarPtr vector = machine_.cpu().vector(r.al());
  r.es = vector.seg;
  r.bx = vector.off;
}

// The time of day runs on from the time at power-on with the machine's clock.
void Dos::get_time(Regs& r) {
  uint64_t now_cs = (start_time_cs_ + machine_.clock().now_ns() / NS_PER_CENTISECOND) % CENTISECONDS_PER_DAY;
  r.set_ch(uint8_t(now_cs / 360000));
  r.set_cl(uint8_t(now_cs / 6000 % 60));
  r.set_dh(uint8_t(now_cs / 100 % 60));
  r.set_dl(uint8_t(now_cs % 100));
}

void Dos::switch_character(Regs& r) {
  switch (r.al()) {
    case 0x00:
      r.set_dl(switch_char_);
      r.set_al(0);
      break;
    case 0x01:
      switch_char_ = r.dl();
      r.set_al(0);
      break;
    default:
      r.set_al(0xFF);
  }
}

}  // namespace machine::dos
