#pragma once
// What a real-mode program does with the processor: software interrupts, far calls,
// port I/O, memory at segment:offset and the interrupt flag.

#include <cstddef>
#include <cstdint>

#include "runtime/platform.h"

namespace runtime {

inline void int86(uint8_t vector, Regs& regs) { platform().int86(vector, regs); }
inline void far_call(FarPtr target, Regs& regs) { platform().far_call(target, regs); }
inline FarPtr install_handler(Handler handler) { return platform().install_handler(std::move(handler)); }

inline uint8_t in8(uint16_t port) { return platform().in8(port); }
inline void out8(uint16_t port, uint8_t value) { platform().out8(port, value); }

inline uint8_t peek8(uint16_t seg, uint16_t off) { return platform().peek8({seg, off}); }
inline uint16_t peek16(uint16_t seg, uint16_t off) { return platform().peek16({seg, off}); }
inline void poke8(uint16_t seg, uint16_t off, uint8_t v) { platform().poke8({seg, off}, v); }
inline void poke16(uint16_t seg, uint16_t off, uint16_t v) { platform().poke16({seg, off}, v); }
inline uint8_t peek8(FarPtr at) { return platform().peek8(at); }
inline uint16_t peek16(FarPtr at) { return platform().peek16(at); }
inline void poke8(FarPtr at, uint8_t v) { platform().poke8(at, v); }
inline void poke16(FarPtr at, uint16_t v) { platform().poke16(at, v); }
inline void copy_in(FarPtr to, const void* from, size_t bytes) { platform().copy_in(to, from, bytes); }
inline void copy_out(void* to, FarPtr from, size_t bytes) { platform().copy_out(to, from, bytes); }
inline void copy_in_words(FarPtr to, const void* from, size_t bytes) { platform().copy_in_words(to, from, bytes); }

inline void cli() { platform().cli(); }
inline void sti() { platform().sti(); }
inline bool interrupts_enabled() { return platform().interrupts_enabled(); }

inline ProgramSegments program_segments() { return platform().segments(); }

// Opened first thing in a destructor that makes platform calls. The host may end a run
// at any platform call by unwinding the program, and a destructor cannot be unwound
// from: inside one, the run ends at the program's next call after it instead.
class CleanupCalls {
 public:
  CleanupCalls() { platform().begin_cleanup(); }
  ~CleanupCalls() { platform().end_cleanup(); }
  CleanupCalls(const CleanupCalls&) = delete;
  CleanupCalls& operator=(const CleanupCalls&) = delete;
};

// CLI for the scope, then the interrupt flag as it was (PUSHF / CLI ... POPF).
class InterruptsDisabled {
 public:
  InterruptsDisabled() : was_enabled_(interrupts_enabled()) { cli(); }
  ~InterruptsDisabled() {
    CleanupCalls cleanup;
    if (was_enabled_) sti();
  }
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;

 private:
  bool was_enabled_;
};

}  // namespace runtime
