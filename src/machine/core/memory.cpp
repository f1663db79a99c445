#include "machine/core/memory.h"

namespace machine {

Memory::Memory() : ram_(SIZE, 0) {}

void Memory::map(uint32_t begin, uint32_t end, MemoryWindow& window) {
  for (uint32_t page = begin / PAGE_SIZE; page < end / PAGE_SIZE; ++page) windows_[page] = &window;
}

uint8_t Memory::read8(uint32_t linear) {
  linear &= SIZE - 1;
  if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) return w->read8(linear);
  return ram_[linear];
}

void Memory::write8(uint32_t linear, uint8_t value) {
  linear &= SIZE - 1;
  if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) {
    w->write8(linear, value);
    return;
  }
  ram_[linear] = value;
}

uint16_t Memory::read16(uint32_t linear) {
  return uint16_t(read8(linear) | (read8(linear + 1) << 8));
}

void Memory::write16(uint32_t linear, uint16_t value) {
  write8(linear, uint8_t(value));
  write8(linear + 1, uint8_t(value >> 8));
}

}  // namespace machine
