/*
 * Serves a program's keyboard, screen and console interrupts with C++ routines that the CPU
 * reaches through its vectors. The constructor registers the handlers; a call then picks its
 * routine from a table by AH, and results go back in the registers. No state is kept here beyond
 * the machine reference: keys, cursor and display settings belong to the machine's devices. The
 * hardware interrupt lines get handlers too, which signal the end of interrupt to the controllers.
 */
#include "machine/pc98/bios.h"

#include "machine/core/bios_area.h"
#include "machine/pc98/graphics.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/text_screen.h"

namespace machine::pc98 {
namespace {

constexpr uint8_t INT_FIRST_HARDWARE = 0x08;
constexpr uint8_t INT_KEYBOARD = 0x09;
constexpr uint8_t INT_FIRST_SLAVE = 0x10;
constexpr uint8_t INT_LAST_HARDWARE = 0x17;
// A "$"-string never runs past its segment.
constexpr uint32_t MAX_STRING_BYTES = 0x10000;

}  // namespace

const Bios::Entry Bios::BIOS_FUNCTIONS[] = {
    {0x00, &Bios::wait_key},     {0x01, &Bios::peek_key},       {0x02, &Bios::shift_state},
    {0x05, &Bios::take_key},     {0x11, &Bios::cursor_on},      {0x12, &Bios::cursor_off},
    {0x13, &Bios::cursor_address}, {0x40, &Bios::graphics_on},  {0x41, &Bios::graphics_off},
    {0x42, &Bios::display_area},
};

const Bios::Entry Bios::CONSOLE_CALLS[] = {
    {0x00, &Bios::console_char},
    {0x01, &Bios::console_string},
};

// The handlers capture this, so the object must stay in place for as long as the CPU can call
// them.
Bios::Bios(Machine& machine) : machine_(machine) {
  Cpu& cpu = machine_.cpu();
  cpu.set_vector(INT_BIOS, cpu.register_handler(BIOS_SEGMENT, [this](Regs& r) {
    dispatch(BIOS_FUNCTIONS, r.ah(), r);
  }));
  cpu.set_vector(INT_CONSOLE, cpu.register_handler(BIOS_SEGMENT, [this](Regs& r) {
    if (r.cl() == CONSOLE_FUNCTIONS) dispatch(CONSOLE_CALLS, r.ah(), r);
  }));
  install_hardware_interrupts();
}

// A function number the table does not have returns at once.
void Bios::dispatch(std::span<const Entry> table, uint8_t number, Regs& regs) {
  for (const Entry& entry : table) {
    if (entry.number == number) {
      (this->*entry.function)(regs);
      return;
    }
  }
}

void Bios::install_hardware_interrupts() {
  Cpu& cpu = machine_.cpu();
  for (int number = INT_FIRST_HARDWARE; number <= INT_LAST_HARDWARE; ++number) {
    bool slave = number >= INT_FIRST_SLAVE;
    bool keyboard = number == INT_KEYBOARD;
    cpu.set_vector(uint8_t(number), cpu.register_handler(BIOS_SEGMENT, [this, slave, keyboard](Regs&) {
      // A slave line reaches the CPU through the master, so both controllers have a request to
      // end.
      if (slave) machine_.io().out8(PORT_PIC_SLAVE_COMMAND, PIC_EOI);
      machine_.io().out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
      // After the end of interrupt: a STOP handler that ends the program must not
      // leave the keyboard (and every lower line) in service.
      if (keyboard && machine_.keyboard().take_stop()) {
        // The STOP handler gets a register set of its own, apart from the one passed to this
        // handler.
        Regs stop;
        machine_.cpu().software_interrupt(INT_STOP, stop);
      }
    }));
  }
}

void Bios::wait_key(Regs& regs) {
  // The BIOS waits with interrupts enabled, as the keyboard's own interrupt must come.
  Cpu& cpu = machine_.cpu();
  bool was_enabled = cpu.interrupt_flag();
  cpu.set_interrupt_flag(true);
  // One idle may bring an event that is not a key, so the buffer is looked at again after each.
  while (!machine_.keyboard().peek_key()) {
    machine_.keyboard().tell_waiting();
    machine_.idle();
  }
  // A caller that had interrupts off gets them back off.
  cpu.set_interrupt_flag(was_enabled);
  // The loop ends only with a key present, so the result can be dereferenced.
  regs.ax = *machine_.keyboard().take_key();
}

// On a miss AX keeps its old value, so the caller must go by BH. The buffer is not looked at again
// after idling: a key that arrives meanwhile is reported by the next call.
void Bios::peek_key(Regs& regs) {
  std::optional<uint16_t> word = machine_.keyboard().peek_key();
  regs.set_bh(word ? 1 : 0);
  if (word) {
    regs.ax = *word;
  } else {
    machine_.keyboard().tell_waiting();
    machine_.idle();
  }
}

// Works as peek_key does, but a key that is found leaves the buffer.
void Bios::take_key(Regs& regs) {
  std::optional<uint16_t> word = machine_.keyboard().take_key();
  regs.set_bh(word ? 1 : 0);
  if (word) {
    regs.ax = *word;
  } else {
    machine_.keyboard().tell_waiting();
    machine_.idle();
  }
}

void Bios::shift_state(Regs& regs) { regs.set_al(machine_.keyboard().shift_state()); }

void Bios::cursor_on(Regs&) { machine_.text().set_cursor_visible(true); }

void Bios::cursor_off(Regs&) { machine_.text().set_cursor_visible(false); }

void Bios::cursor_address(Regs& regs) { machine_.text().set_cursor_address(regs.dx); }

void Bios::graphics_on(Regs&) { machine_.graphics().set_shown(true); }

void Bios::graphics_off(Regs&) { machine_.graphics().set_shown(false); }

void Bios::display_area(Regs& regs) { machine_.graphics().set_display_area(regs.ch()); }

void Bios::console_char(Regs& regs) { machine_.text().put_char(regs.dl()); }

void Bios::console_string(Regs& regs) {
  FarPtr at = regs.ds_dx();
  // Without a "$" the output ends after 65536 characters; i stays below 0x10000, so the cast to 16
  // bits loses nothing.
  for (uint32_t i = 0; i < MAX_STRING_BYTES; ++i) {
    uint8_t c = machine_.memory().read8((at + uint16_t(i)).linear());
    if (c == '$') return;
    machine_.text().put_char(c);
  }
}

}  // namespace machine::pc98
