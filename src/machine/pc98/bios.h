#pragma once
// The PC-9801 BIOS and the console extension, as routines at far addresses in the BIOS
// segment that the vectors point at from power-on.
//
// INT 18h  keyboard and CRT, by AH:
//   00h  wait for a key: AX = key word (time passes until one comes)
//   01h  look at the next key: BH = 1 and AX = key word, or BH = 0
//   02h  AL = shift state (bit 0 SHIFT, 1 CAPS, 2 KANA, 3 GRPH, 4 CTRL)
//   05h  take a key without waiting: BH = 1 and AX = key word, or BH = 0
//   11h / 12h  text cursor shown / hidden;  13h  cursor to DX (byte offset in text VRAM)
//   40h / 41h  graphics display on / off;   42h  display area, CH (C0h: 640x400 colour)
// INT DCh  CL = 10h: AH = 00h the character DL to the console; 01h the "$"-terminated
//          string at DS:DX
// INT 08h-17h  the hardware interrupts: end of interrupt and nothing else, except the
//          keyboard's (INT 09h), which calls INT 06h when STOP was pressed
//
// When 00h, 01h or 05h finds no key, the machine idles: its clock jumps to the next
// event, which is how a program that polls the keyboard lets time pass.

#include <cstdint>
#include <span>

#include "machine/machine.h"

namespace machine::pc98 {

constexpr uint8_t INT_BIOS = 0x18;
constexpr uint8_t INT_CONSOLE = 0xDC;
constexpr uint8_t INT_STOP = 0x06;
constexpr uint8_t CONSOLE_FUNCTIONS = 0x10;  // CL of the console calls of INT DCh

class Bios {
 public:
  explicit Bios(Machine& machine);

 private:
  using Function = void (Bios::*)(Regs&);
  struct Entry {
    uint8_t number;
    Function function;
  };
  static const Entry BIOS_FUNCTIONS[];
  static const Entry CONSOLE_CALLS[];
  void dispatch(std::span<const Entry> table, uint8_t number, Regs& regs);

  void install_hardware_interrupts();

  void wait_key(Regs& regs);
  void peek_key(Regs& regs);
  void shift_state(Regs& regs);
  void take_key(Regs& regs);
  void cursor_on(Regs& regs);
  void cursor_off(Regs& regs);
  void cursor_address(Regs& regs);
  void graphics_on(Regs& regs);
  void graphics_off(Regs& regs);
  void display_area(Regs& regs);

  void console_char(Regs& regs);
  void console_string(Regs& regs);

  Machine& machine_;
};

}  // namespace machine::pc98
