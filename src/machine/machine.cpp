#include "machine/machine.h"

#include <algorithm>
#include <iostream>

#include "machine/dos/dos.h"
#include "machine/kmxp/kmxp.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/bios.h"
#include "machine/pc98/cg_rom.h"
#include "machine/pc98/crtc.h"
#include "machine/pc98/graphics.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/text_screen.h"
#include "machine/sound/machine_audio.h"
#include "machine/zindo/zindo.h"

namespace machine {

// Low memory below this paragraph is the vector table, the BIOS and the DOS work area.
constexpr uint16_t FIRST_RESIDENT_PARAGRAPH = 0x0100;
constexpr uint16_t CONVENTIONAL_END_PARAGRAPH = 0xA000;

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), resident_next_(FIRST_RESIDENT_PARAGRAPH), notes_(&std::cerr) {
  graphics_ = std::make_unique<pc98::Graphics>(memory_, io_);
  cg_rom_ = std::make_unique<pc98::CgRom>(io_, config_.font_dir);
  text_ = std::make_unique<pc98::TextScreen>(memory_);
  keyboard_ = std::make_unique<pc98::Keyboard>(memory_, pic_);
  crtc_ = std::make_unique<pc98::Crtc>(io_, clock_, pic_);
  bios_ = std::make_unique<pc98::Bios>(*this);
  dos_ = std::make_unique<dos::Dos>(*this);
  if (config_.zindo_version) zindo_ = std::make_unique<zindo::Zindo>(*this);
  if (config_.mxdrv_version) mxdrv_ = std::make_unique<mxdrv::Mxdrv>(*this);
  kmxp_ = std::make_unique<kmxp::Kmxp>(*this);
  for (int v = 0; v < 256; ++v) initial_vectors_[v] = cpu_.vector(uint8_t(v));
}

Machine::~Machine() = default;

sound::MachineAudio& Machine::audio() {
  if (!audio_) audio_ = std::make_unique<sound::MachineAudio>(*this);
  return *audio_;
}

uint16_t Machine::reserve_resident(uint16_t paragraphs) {
  uint16_t segment = resident_next_;
  uint32_t next = uint32_t{resident_next_} + paragraphs;
  resident_next_ = uint16_t(std::min<uint32_t>(next, CONVENTIONAL_END_PARAGRAPH));
  return segment;
}

void Machine::note(std::string_view text) { *notes_ << "hervo: " << text << "\n" << std::flush; }

RunResult Machine::run_program(ProgramEntry entry, std::string_view command_tail) {
  program_running_ = true;
  exit_code_.reset();
  RunResult result = dos_->run_process(std::move(entry), command_tail);
  program_running_ = !result.ended;
  if (result.ended) exit_code_ = result.exit_code;
  return result;
}

// Out of line: the calls' own code stays free of what only this needs.
[[gnu::noinline]] void Machine::full_step() {
  take_signalled_stop();
  stop_.at_platform_call(clock_.now_ns());
  clock_.advance(PLATFORM_CALL_NS);
  cpu_.deliver_pending_interrupts();
  settle_wake();
}

void Machine::settle_wake() {
  if (stop_.due() || (cpu_.interrupt_flag() && pic_.any_unmasked_request())) {
    clock_.wake();
  } else {
    clock_.quiet_again();
  }
}

void Machine::idle() {
  take_signalled_stop();
  stop_.at_platform_call(clock_.now_ns());
  // A stopping machine has no one to keep pace with.
  if (pacer_ && !stop_.due()) pacer_(clock_.next_event_ns());
  clock_.skip_to_next_event();
  cpu_.deliver_pending_interrupts();
  settle_wake();
}

void Machine::int86(uint8_t vector, Regs& regs) {
  step();
  cpu_.software_interrupt(vector, regs);
}

void Machine::far_call(FarPtr target, Regs& regs) {
  step();
  cpu_.far_call(target, regs);
}

FarPtr Machine::install_handler(Handler handler) {
  step();
  return cpu_.register_program_routine(segments().code, std::move(handler));
}

uint8_t Machine::in8(uint16_t port) { return call<&Machine::port_in>(port); }

void Machine::out8(uint16_t port, uint8_t value) { call<&Machine::port_out>(port, value); }

uint8_t Machine::peek8(FarPtr at) { return call<&Machine::load8>(at); }

uint16_t Machine::peek16(FarPtr at) { return call<&Machine::load16>(at); }

void Machine::poke8(FarPtr at, uint8_t value) { call<&Machine::store8>(at, value); }

void Machine::poke16(FarPtr at, uint16_t value) { call<&Machine::store16>(at, value); }

// A word at offset FFFFh takes its high byte from offset 0 of the segment.
uint16_t Machine::load16_wrapped(FarPtr at) {
  return uint16_t(memory_.read8(at.linear()) | (memory_.read8((at + 1).linear()) << 8));
}

void Machine::store16_wrapped(FarPtr at, uint16_t value) {
  memory_.write8(at.linear(), uint8_t(value));
  memory_.write8((at + 1).linear(), uint8_t(value >> 8));
}

// The calls up to the one whose step has something to do take only their cost, all in
// one go, and their accesses follow as one run: nothing can raise or serve an interrupt
// before that call. It gets the full step before its own access, so an interrupt is
// served at the same access as with a call per access.
template <typename Block>
void Machine::block_calls_stepping(size_t calls, const Block& block) {
  for (size_t i = 0; i < calls;) {
    size_t quiet = clock_.quiet_advances(PLATFORM_CALL_NS, calls - i);
    if (quiet == 0) {
      full_step();
      quiet = 1;
    } else {
      clock_.advance(quiet * PLATFORM_CALL_NS);
    }
    block(i, quiet);
    i += quiet;
  }
}

void Machine::copy_in(FarPtr to, const void* from, size_t bytes) {
  const uint8_t* source = static_cast<const uint8_t*>(from);
  block_calls(bytes, [this, to, source](size_t at, size_t n) { memory_.write_block(to.seg, uint16_t(to.off + at), source + at, n); });
}

void Machine::copy_out(void* to, FarPtr from, size_t bytes) {
  uint8_t* target = static_cast<uint8_t*>(to);
  block_calls(bytes, [this, from, target](size_t at, size_t n) { memory_.read_block(from.seg, uint16_t(from.off + at), target + at, n); });
}

// A word store is its low byte's store, then its high byte's (at offset FFFFh the high
// byte goes to offset 0, as a block's offset wraps), so a run of words is the run of
// their bytes.
void Machine::copy_in_words(FarPtr to, const void* from, size_t bytes) {
  const uint8_t* source = static_cast<const uint8_t*>(from);
  block_calls((bytes + 1) / 2, [this, to, source, bytes](size_t word, size_t words) {
    const size_t at = 2 * word;
    memory_.write_block(to.seg, uint16_t(to.off + at), source + at, std::min(2 * words, bytes - at));
  });
}

bool Machine::interrupts_enabled() { return cpu_.interrupt_flag(); }

void Machine::cli() { call<&Machine::clear_interrupt_flag>(); }

void Machine::sti() {
  cpu_.set_interrupt_flag(true);
  step();
}

runtime::ProgramSegments Machine::segments() { return dos_->current_segments(); }

}  // namespace machine
