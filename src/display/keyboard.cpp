/*
 * Polls the keyboard BIOS; BH of 0 after function 05h means no key, and AX is then ignored.
 */
#include "display/keyboard.h"

#include "runtime/cpu.h"

namespace display {

constexpr uint8_t KEYBOARD_BIOS = 0x18;

uint16_t read_key() {
  runtime::Regs regs;
  regs.set_ah(0x05);
  runtime::int86(KEYBOARD_BIOS, regs);
  return regs.bh() == 0 ? 0 : regs.ax;
}

uint16_t read_shift() {
  runtime::Regs regs;
  regs.set_ah(0x02);
  runtime::int86(KEYBOARD_BIOS, regs);
  return regs.al();
}

}  // namespace display
