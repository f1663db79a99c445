#pragma once
// The 1 MiB real-mode address space. Plain RAM everywhere, except windows that a device
// claims (the graphic VRAM planes behind the GRCG): accesses there go to the device.
//
// 00000-003FF  interrupt vector table      A0000-A3FFF  text VRAM (codes, attributes)
// 00400-005FF  BIOS work area              A8000-BFFFF  graphic VRAM planes B, R, G
// 00600-0FFFF  DOS work area, drivers      E0000-E7FFF  graphic VRAM plane I
// 10000-9FFFF  programs and their blocks

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace machine {

class MemoryWindow {
 public:
  virtual ~MemoryWindow() = default;
  virtual uint8_t read8(uint32_t linear) = 0;
  virtual void write8(uint32_t linear, uint8_t value) = 0;
};

class Memory {
 public:
  static constexpr uint32_t SIZE = 0x100000;
  static constexpr uint32_t PAGE_SIZE = 0x800;

  Memory();

  // Routes [begin, end) to `window`; both bounds on page boundaries.
  void map(uint32_t begin, uint32_t end, MemoryWindow& window);

  uint8_t read8(uint32_t linear);
  void write8(uint32_t linear, uint8_t value);
  uint16_t read16(uint32_t linear);
  void write16(uint32_t linear, uint16_t value);

  // `bytes` bytes from seg:off on, the offset wrapping within the segment as an 8086
  // string move wraps it; windows see each byte as a write8 / read8 would.
  void read_block(uint16_t seg, uint16_t off, uint8_t* out, size_t bytes);
  void write_block(uint16_t seg, uint16_t off, const uint8_t* in, size_t bytes);

  // Direct RAM access for the machine's own devices (no window, no clock).
  uint8_t* ram(uint32_t linear) { return &ram_[linear & (SIZE - 1)]; }
  const uint8_t* ram(uint32_t linear) const { return &ram_[linear & (SIZE - 1)]; }

 private:
  std::vector<uint8_t> ram_;
  std::array<MemoryWindow*, SIZE / PAGE_SIZE> windows_{};
};

}  // namespace machine
