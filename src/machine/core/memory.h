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
#include <cstring>
#include <memory>
#include <vector>

namespace machine {

class MemoryWindow {
 public:
  virtual ~MemoryWindow() = default;
  virtual uint8_t read8(uint32_t linear) = 0;
  virtual void write8(uint32_t linear, uint8_t value) = 0;
  // A word whose two bytes lie within one page of the window: the same as a read8 /
  // write8 of the low byte, then of the high byte.
  virtual uint16_t read16(uint32_t linear) = 0;
  virtual void write16(uint32_t linear, uint16_t value) = 0;
  // `bytes` bytes at linear on, all within one page of the window: the same as a
  // read8 / write8 of each byte in turn.
  virtual void read_run(uint32_t linear, uint8_t* out, size_t bytes) = 0;
  virtual void write_run(uint32_t linear, const uint8_t* in, size_t bytes) = 0;
};

class Memory {
 public:
  static constexpr uint32_t SIZE = 0x100000;
  static constexpr uint32_t PAGE_SIZE = 0x800;

  Memory();

  // Routes [begin, end) to `window`; both bounds on page boundaries.
  void map(uint32_t begin, uint32_t end, MemoryWindow& window);

  // Inline: every memory access of a program comes through here.
  uint8_t read8(uint32_t linear) {
    linear &= SIZE - 1;
    if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) return w->read8(linear);
    return ram_[linear];
  }
  void write8(uint32_t linear, uint8_t value) {
    linear &= SIZE - 1;
    if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) {
      w->write8(linear, value);
      return;
    }
    ram_[linear] = value;
  }
  // A word at linear, the high byte at linear + 1 (wrapping at 1 MiB).
  uint16_t read16(uint32_t linear) {
    linear &= SIZE - 1;
    if (linear % PAGE_SIZE == PAGE_SIZE - 1) [[unlikely]]
      return read16_across(linear);
    if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) return w->read16(linear);
    return uint16_t(ram_[linear] | ram_[linear + 1] << 8);
  }
  void write16(uint32_t linear, uint16_t value) {
    linear &= SIZE - 1;
    if (linear % PAGE_SIZE == PAGE_SIZE - 1) [[unlikely]]
      return write16_across(linear, value);
    if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) return w->write16(linear, value);
    ram_[linear] = uint8_t(value);
    ram_[linear + 1] = uint8_t(value >> 8);
  }

  // `bytes` bytes from seg:off on, the offset wrapping within the segment as an 8086
  // string move wraps it; windows see each byte as a write8 / read8 would, a run of
  // them within a page at a time. Inline: almost every block is one such run.
  void read_block(uint16_t seg, uint16_t off, uint8_t* out, size_t bytes) {
    const uint32_t linear = ((uint32_t{seg} << 4) + off) & (SIZE - 1);
    if (within_one_run(linear, off, bytes)) [[likely]]
      return read_run(linear, out, bytes);
    read_runs(seg, off, out, bytes);
  }
  void write_block(uint16_t seg, uint16_t off, const uint8_t* in, size_t bytes) {
    const uint32_t linear = ((uint32_t{seg} << 4) + off) & (SIZE - 1);
    if (within_one_run(linear, off, bytes)) [[likely]]
      return write_run(linear, in, bytes);
    write_runs(seg, off, in, bytes);
  }

  // Direct RAM access for the machine's own devices (no window, no clock).
  uint8_t* ram(uint32_t linear) { return &ram_[linear & (SIZE - 1)]; }
  const uint8_t* ram(uint32_t linear) const { return &ram_[linear & (SIZE - 1)]; }

 private:
  // A word whose two bytes lie in two pages: a byte at a time.
  uint16_t read16_across(uint32_t linear);
  void write16_across(uint32_t linear, uint16_t value);

  // A block from `linear` (at offset `off` of its segment) of one run: not empty, and
  // neither leaving its page nor wrapping its segment.
  static bool within_one_run(uint32_t linear, uint16_t off, size_t bytes) {
    return bytes != 0 && bytes <= PAGE_SIZE - linear % PAGE_SIZE && bytes <= 0x10000u - off;
  }
  // A run within one page.
  void read_run(uint32_t linear, uint8_t* out, size_t bytes) {
    if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) return w->read_run(linear, out, bytes);
    std::memcpy(out, &ram_[linear], bytes);
  }
  void write_run(uint32_t linear, const uint8_t* in, size_t bytes) {
    if (MemoryWindow* w = windows_[linear / PAGE_SIZE]) return w->write_run(linear, in, bytes);
    std::memcpy(&ram_[linear], in, bytes);
  }
  // A block of several runs.
  void read_runs(uint16_t seg, uint16_t off, uint8_t* out, size_t bytes);
  void write_runs(uint16_t seg, uint16_t off, const uint8_t* in, size_t bytes);

  std::unique_ptr<uint8_t[]> ram_;
  std::array<MemoryWindow*, SIZE / PAGE_SIZE> windows_{};
};

}  // namespace machine
