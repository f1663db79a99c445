#pragma once
// The platform a DOS program runs on. The selector reaches the world only through the
// free functions of cpu.h and dos.h, which call the platform bound to this thread; the
// machine implements it. One platform is bound at a time (a program runs on one machine).

#include <cstddef>
#include <cstdint>
#include <functional>

#include "runtime/regs.h"

namespace runtime {

// A routine with a far address: an interrupt handler, a driver entry or a hook. It
// reads and writes the registers of whoever called it.
using Handler = std::function<void(Regs&)>;

// Where the running program lives in emulated memory. The code and the data segment
// are each a whole 64 KiB of the program's own: install_handler gives out entry
// addresses from the bottom of the code segment, and the data segment holds the
// transfer area that the DOS wrappers use; the rest of both is the program's static
// data, as a linker would lay it out.
struct ProgramSegments {
  uint16_t psp = 0;        // the Program Segment Prefix: command tail at 80h
  uint16_t code = 0;       // where install_handler gives out addresses
  uint16_t data = 0;       // DS at entry
  uint16_t transfer = 0;   // offset in the data segment of the transfer area
  uint16_t transfer_size = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual void int86(uint8_t vector, Regs& regs) = 0;
  virtual void far_call(FarPtr target, Regs& regs) = 0;
  virtual FarPtr install_handler(Handler handler) = 0;

  virtual uint8_t in8(uint16_t port) = 0;
  virtual void out8(uint16_t port, uint8_t value) = 0;

  virtual uint8_t peek8(FarPtr at) = 0;
  virtual uint16_t peek16(FarPtr at) = 0;
  virtual void poke8(FarPtr at, uint8_t value) = 0;
  virtual void poke16(FarPtr at, uint16_t value) = 0;
  // Block copies between the program's host-side records and emulated memory. Each
  // counts as one memory access per byte for the clock, like a REP MOVSB.
  virtual void copy_in(FarPtr to, const void* from, size_t bytes) = 0;
  virtual void copy_out(void* to, FarPtr from, size_t bytes) = 0;
  // The same store as copy_in, a word at a time like a REP MOVSW (an odd last byte as a
  // MOVSB): one memory access per word for the clock.
  virtual void copy_in_words(FarPtr to, const void* from, size_t bytes) = 0;

  virtual bool interrupts_enabled() = 0;
  virtual void cli() = 0;
  virtual void sti() = 0;

  virtual ProgramSegments segments() = 0;

  // The platform calls of a destructor lie between these (see CleanupCalls in cpu.h).
  virtual void begin_cleanup() = 0;
  virtual void end_cleanup() = 0;
};

// Binds a platform to the calling thread for the lifetime of the scope.
class PlatformBinding {
 public:
  explicit PlatformBinding(Platform& platform);
  ~PlatformBinding();
  PlatformBinding(const PlatformBinding&) = delete;
  PlatformBinding& operator=(const PlatformBinding&) = delete;

 private:
  Platform* previous_;
};

// The platform bound to this thread. With none bound it is one whose every call
// reports the runtime call and aborts: calling a runtime function then is a programming
// error of the host.
extern constinit thread_local Platform* bound_platform;

// Every runtime call goes through here, so it stays inline and tests nothing.
inline Platform& platform() { return *bound_platform; }

}  // namespace runtime
