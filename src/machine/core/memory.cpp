/*
 * Handles what the header's inline paths pass on: a word across two pages goes byte by byte, and a
 * longer block is cut into runs that each stay within one page and one segment, so that a run
 * belongs wholly to one window or to RAM.
 */
#include "machine/core/memory.h"

#include <algorithm>

namespace machine {

Memory::Memory() : ram_(std::make_unique<uint8_t[]>(SIZE)) {}

void Memory::map(uint32_t begin, uint32_t end, MemoryWindow& window) {
  for (uint32_t page = begin / PAGE_SIZE; page < end / PAGE_SIZE; ++page) windows_[page] = &window;
}

uint16_t Memory::read16_across(uint32_t linear) { return uint16_t(read8(linear) | read8(linear + 1) << 8); }

void Memory::write16_across(uint32_t linear, uint16_t value) {
  write8(linear, uint8_t(value));
  write8(linear + 1, uint8_t(value >> 8));
}

template <typename Run>
static void for_each_run(uint16_t seg, uint16_t off, size_t bytes, Run run) {
  size_t done = 0;
  while (done < bytes) {
    uint32_t linear = ((uint32_t{seg} << 4) + off) & (Memory::SIZE - 1);
    // For 20h bytes at 1000h:FFF0h, page and segment both end after 10h; the offset then wraps to
    // 0 and the second run starts at linear 10000h.
    size_t length = std::min({bytes - done, size_t(0x10000 - off), size_t(Memory::PAGE_SIZE - linear % Memory::PAGE_SIZE)});
    run(linear, done, length);
    done += length;
    off = uint16_t(off + length);
  }
}

void Memory::read_runs(uint16_t seg, uint16_t off, uint8_t* out, size_t bytes) {
  for_each_run(seg, off, bytes, [&](uint32_t linear, size_t at, size_t length) { read_run(linear, out + at, length); });
}

void Memory::write_runs(uint16_t seg, uint16_t off, const uint8_t* in, size_t bytes) {
  for_each_run(seg, off, bytes, [&](uint32_t linear, size_t at, size_t length) { write_run(linear, in + at, length); });
}

}  // namespace machine
