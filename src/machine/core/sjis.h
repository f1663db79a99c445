#pragma once
// Shift-JIS, the encoding of everything a DOS program writes (console output, DOS's
// standard output, the drivers' song titles), and JIS X 0208, the row-cell code that
// the text VRAM and the CG ROM use for double-byte characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace machine {

// The first byte of a double-byte character (81h-9Fh, E0h-FCh).
constexpr bool is_sjis_lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// A valid second byte (40h-7Eh, 80h-FCh).
constexpr bool is_sjis_trail(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Shift-JIS lead and trail byte -> JIS code (first byte high), e.g. 8ABFh -> 3441h.
constexpr uint16_t sjis_to_jis(uint8_t lead, uint8_t trail) {
  int row = (lead <= 0x9F ? lead - 0x71 : lead - 0xB1) * 2 + 1;
  int cell = trail - (trail > 0x7F ? 1 : 0);
  if (cell >= 0x9E) {
    ++row;
    cell -= 0x7D;
  } else {
    cell -= 0x1F;
  }
  return uint16_t((row << 8) | cell);
}

// JIS code -> Shift-JIS, lead byte high; the inverse of sjis_to_jis.
constexpr uint16_t jis_to_sjis(uint16_t jis) {
  int first = jis >> 8;
  int second = jis & 0xFF;
  int lead = (first + 1) / 2 + (first <= 0x5E ? 0x70 : 0xB0);
  int trail = (first & 1) ? second + 0x1F + (second >= 0x60 ? 1 : 0) : second + 0x7E;
  return uint16_t((lead << 8) | trail);
}

// Shift-JIS (Microsoft's CP932) bytes as UTF-8. A byte that is no character (a lone
// lead byte, an unassigned code) becomes U+FFFD.
std::string sjis_to_utf8(std::string_view sjis);
// UTF-8 (a host file name) as Shift-JIS; none when a character has no CP932 code.
std::optional<std::string> utf8_to_sjis(std::string_view utf8);

}  // namespace machine
