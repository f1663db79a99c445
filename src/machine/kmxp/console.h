#pragma once
// The player's output: bytes to the console through INT DCh (CL = 10h, AH = 00h, the
// byte in DL), which reads escape sequences as the KDD texts use them.

#include <cstdint>
#include <span>
#include <string_view>

namespace machine::kmxp {

void console_put(uint8_t c);
void console_write(std::span<const uint8_t> bytes);
void console_write(std::string_view text);

}  // namespace machine::kmxp
