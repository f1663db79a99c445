/*
 * Sends text to the console one byte per INT DCh, so a two-byte character or an escape sequence
 * arrives in pieces, in order.
 */
#include "machine/kmxp/console.h"

#include "runtime/cpu.h"

namespace machine::kmxp {

namespace {

constexpr uint8_t CONSOLE = 0xDC;
constexpr uint16_t CONSOLE_OUTPUT = 0x0010;

}  // namespace

void console_put(uint8_t c) {
  runtime::Regs regs;
  regs.cx = CONSOLE_OUTPUT;
  regs.set_dl(c);
  runtime::int86(CONSOLE, regs);
}

void console_write(std::span<const uint8_t> bytes) {
  for (uint8_t c : bytes) console_put(c);
}

void console_write(std::string_view text) {
  for (char c : text) console_put(uint8_t(c));
}

}  // namespace machine::kmxp
