#pragma once
// A program's memory as DOS reads and writes it: segment:offset with the offset
// wrapping inside its segment, through the memory map (so a buffer may lie in VRAM),
// at no cost on the clock (DOS's own work).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/core/memory.h"
#include "runtime/regs.h"

namespace machine::dos {

using runtime::FarPtr;

inline uint16_t read16(Memory& memory, FarPtr at) {
  return uint16_t(memory.read8(at.linear()) | (memory.read8((at + 1).linear()) << 8));
}

inline void write16(Memory& memory, FarPtr at, uint16_t value) {
  memory.write8(at.linear(), uint8_t(value));
  memory.write8((at + 1).linear(), uint8_t(value >> 8));
}

inline void write_bytes(Memory& memory, FarPtr at, std::string_view bytes) {
  memory.write_block(at.seg, at.off, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

inline std::string read_bytes(Memory& memory, FarPtr at, size_t count) {
  std::string bytes(count, '\0');
  memory.read_block(at.seg, at.off, reinterpret_cast<uint8_t*>(bytes.data()), count);
  return bytes;
}

// The NUL-terminated string at `at`; none when no NUL comes within `max_bytes`.
inline std::optional<std::string> read_asciz(Memory& memory, FarPtr at, size_t max_bytes) {
  std::string text;
  for (size_t i = 0; i < max_bytes; ++i) {
    uint8_t c = memory.read8((at + uint16_t(i)).linear());
    if (c == 0) return text;
    text += char(c);
  }
  return std::nullopt;
}

}  // namespace machine::dos
