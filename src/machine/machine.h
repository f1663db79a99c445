#pragma once
// The emulated PC-9801 with MS-DOS and the resident drivers: one object owning every
// device, wired by references. It is the platform the selector runs on.

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "machine/config.h"
#include "machine/core/clock.h"
#include "machine/core/cpu.h"
#include "machine/core/io_bus.h"
#include "machine/core/memory.h"
#include "machine/core/pic.h"
#include "machine/core/stop_gate.h"
#include "machine/program.h"
#include <nlohmann/json.hpp>
#include "runtime/platform.h"

namespace machine {

namespace pc98 {
class Graphics;
class CgRom;
class TextScreen;
class Keyboard;
class Crtc;
class Bios;
}  // namespace pc98
namespace dos {
class Dos;
}
namespace mxdrv {
class Mxdrv;
}
namespace zindo {
class Zindo;
}
namespace kmxp {
class Kmxp;
}
namespace sound {
class MachineAudio;
}

// The virtual time one platform call costs (one instruction's worth, about).
constexpr Nanoseconds PLATFORM_CALL_NS = 500;

class Machine final : public runtime::Platform {
 public:
  explicit Machine(MachineConfig config);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  IoBus& io() { return io_; }
  Clock& clock() { return clock_; }
  Pic& pic() { return pic_; }
  Cpu& cpu() { return cpu_; }
  pc98::Graphics& graphics() { return *graphics_; }
  pc98::CgRom& cg_rom() { return *cg_rom_; }
  pc98::TextScreen& text() { return *text_; }
  pc98::Keyboard& keyboard() { return *keyboard_; }
  pc98::Crtc& crtc() { return *crtc_; }
  dos::Dos& dos() { return *dos_; }
  mxdrv::Mxdrv* mxdrv() { return mxdrv_.get(); }  // null when not loaded
  zindo::Zindo* zindo() { return zindo_.get(); }  // null when not loaded
  // The machine's sound, made at the first call: from then on it hears the drivers.
  sound::MachineAudio& audio();

  // Runs a DOS program from its entry to its end, or until a stop is asked for.
  RunResult run_program(ProgramEntry entry, std::string_view command_tail);
  bool program_running() const { return program_running_; }
  // The exit code of the program that ran last; none while it runs or when it was stopped.
  std::optional<uint8_t> exit_code() const { return exit_code_; }

  // The time step of every platform call: the call's cost, the events that fall due,
  // and the interrupts that may be served. Every call of the program runs it, and
  // almost always none of them has anything to do: that test stays inline.
  void step() {
    if (!quiet_step()) [[unlikely]]
      full_step();
  }
  // The program polls for input and none waits: time moves on to the next event.
  void idle();
  // Asks the running program to be unwound at its next platform call where that is
  // safe (core/stop_gate.h).
  void request_stop() {
    stop_.request(clock_.now_ns());
    clock_.wake();
  }
  // A flag that asks for the same when it turns non-zero: one a signal handler sets
  // (null: none).
  void stop_on(const volatile std::sig_atomic_t* flag) { stop_flag_ = flag; }
  // Pacing for the window: called with the virtual time that idle() is about to jump
  // to, before it jumps, so the host can wait until the wall clock gets there.
  void set_pacer(std::function<void(Nanoseconds)> pacer) { pacer_ = std::move(pacer); }

  // Where the machine tells the terminal, while it runs, about a host file it cannot
  // use (std::cerr unless set): one line each, after "hervo: ".
  void set_notes(std::ostream& notes) { notes_ = &notes; }
  void note(std::string_view text);

  // Gives out paragraphs of low memory to a resident driver at power-on.
  uint16_t reserve_resident(uint16_t paragraphs);
  // The first paragraph after the resident drivers: where DOS's arena begins.
  uint16_t resident_end() const { return resident_next_; }

  // The vector table as it stood when the machine had started (for the dump).
  const std::array<FarPtr, 256>& initial_vectors() const { return initial_vectors_; }
  // The machine's whole state for the headless runner's dump.
  nlohmann::json state_json();

  // runtime::Platform
  void int86(uint8_t vector, Regs& regs) override;
  void far_call(FarPtr target, Regs& regs) override;
  FarPtr install_handler(Handler handler) override;
  uint8_t in8(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  uint8_t peek8(FarPtr at) override;
  uint16_t peek16(FarPtr at) override;
  void poke8(FarPtr at, uint8_t value) override;
  void poke16(FarPtr at, uint16_t value) override;
  void copy_in(FarPtr to, const void* from, size_t bytes) override;
  void copy_out(void* to, FarPtr from, size_t bytes) override;
  void copy_in_words(FarPtr to, const void* from, size_t bytes) override;
  bool interrupts_enabled() override;
  void cli() override;
  void sti() override;
  runtime::ProgramSegments segments() override;
  void begin_cleanup() override { stop_.begin_cleanup(); }
  void end_cleanup() override { stop_.end_cleanup(); }

 private:
  // A signal's stop flag, once set, becomes a stop asked for at this moment.
  void take_signalled_stop() {
    if (stop_flag_ && *stop_flag_ && !stop_.due()) request_stop();
  }
  // The step when no event falls due and nothing has woken the clock (a stop asked
  // for, an interrupt request the processor may take): only the call's cost; false,
  // with nothing done, otherwise. The signal's flag waits for the full step, which
  // comes at least at every vertical sync.
  bool quiet_step() { return clock_.advance_quiet(PLATFORM_CALL_NS); }
  void full_step();
  // After a full step: the clock stays awake while a stop is due or a request may be
  // taken, and is quiet again otherwise.
  void settle_wake();
  // A platform call: its step, then `Access` (a member of the machine) with `args`. The
  // quiet step and the access stay in the call's own code; a step with something to do
  // goes out of line and the access follows it there.
  template <auto Access, typename... Args>
  auto call(Args... args) {
    if (quiet_step()) [[likely]]
      return (this->*Access)(args...);
    return after_full_step<Access>(args...);
  }
  template <auto Access, typename... Args>
  [[gnu::noinline]] auto after_full_step(Args... args) {
    full_step();
    return (this->*Access)(args...);
  }
  // The accesses of the memory and port calls, after their step.
  uint8_t load8(FarPtr at) { return memory_.read8(at.linear()); }
  uint16_t load16(FarPtr at) {
    if (at.off == 0xFFFF) [[unlikely]]
      return load16_wrapped(at);
    return memory_.read16(at.linear());
  }
  void store8(FarPtr at, uint8_t value) { memory_.write8(at.linear(), value); }
  void store16(FarPtr at, uint16_t value) {
    if (at.off == 0xFFFF) [[unlikely]]
      return store16_wrapped(at, value);
    memory_.write16(at.linear(), value);
  }
  uint16_t load16_wrapped(FarPtr at);
  void store16_wrapped(FarPtr at, uint16_t value);
  uint8_t port_in(uint16_t port) { return io_.in8(port); }
  void port_out(uint16_t port, uint8_t value) { io_.out8(port, value); }
  void clear_interrupt_flag() { cpu_.set_interrupt_flag(false); }
  // `calls` platform calls in a row, each one's access a part of one block: `block`
  // (first call, count) does the accesses of a run of calls after their steps. Almost
  // always no call of the block has more to do than its cost: that case stays inline.
  template <typename Block>
  void block_calls(size_t calls, const Block& block) {
    if (clock_.advance_quiet(calls * PLATFORM_CALL_NS)) [[likely]]
      return block(size_t{0}, calls);
    block_calls_stepping(calls, block);
  }
  template <typename Block>
  [[gnu::noinline]] void block_calls_stepping(size_t calls, const Block& block);

  MachineConfig config_;
  Memory memory_;
  IoBus io_;
  Clock clock_;
  Pic pic_{io_, clock_};
  StopGate stop_;
  Cpu cpu_{memory_, pic_, stop_, clock_};
  uint16_t resident_next_;
  const volatile std::sig_atomic_t* stop_flag_ = nullptr;
  bool program_running_ = false;
  std::optional<uint8_t> exit_code_;
  std::function<void(Nanoseconds)> pacer_;
  std::ostream* notes_ = nullptr;
  std::array<FarPtr, 256> initial_vectors_{};

  std::unique_ptr<pc98::Graphics> graphics_;
  std::unique_ptr<pc98::CgRom> cg_rom_;
  std::unique_ptr<pc98::TextScreen> text_;
  std::unique_ptr<pc98::Keyboard> keyboard_;
  std::unique_ptr<pc98::Crtc> crtc_;
  std::unique_ptr<pc98::Bios> bios_;
  std::unique_ptr<dos::Dos> dos_;
  std::unique_ptr<zindo::Zindo> zindo_;
  std::unique_ptr<mxdrv::Mxdrv> mxdrv_;
  std::unique_ptr<kmxp::Kmxp> kmxp_;
  std::unique_ptr<sound::MachineAudio> audio_;
};

}  // namespace machine
