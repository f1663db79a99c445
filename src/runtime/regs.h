/*
 * Plain values that carry a call's arguments in and its results out. Regs holds the 16-bit
 * registers, with byte halves computed from them by shifting and masking, and pairs a segment with
 * an offset register as a FarPtr. Everything starts at zero, so a caller sets just what its call
 * needs.
 */
#pragma once
// The register set that crosses the wall between a DOS program and the machine: what
// a software interrupt or a far call takes and gives back.

#include <cstdint>

namespace runtime {

// Real-mode far address. The linear address wraps at 1 MiB, as on an 8086.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;

  // FFFF:0010 gives 100000h, which the mask wraps to 0.
  constexpr uint32_t linear() const { return ((uint32_t{seg} << 4) + off) & 0xFFFFF; }
  // Only the offset moves, and it wraps inside the segment: 1234:FFFF + 1 is 1234:0000. A block
  // that crosses the end of a segment does not run on into the next.
  constexpr FarPtr operator+(uint16_t bytes) const { return {seg, uint16_t(off + bytes)}; }
  constexpr bool is_null() const { return seg == 0 && off == 0; }
  // Compares segment and offset, not the place they name: 0000:0010 and 0001:0000 are both linear
  // 10h but unequal.
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0, ss = 0;
  uint16_t flags = 0;

  constexpr uint8_t ah() const { return uint8_t(ax >> 8); }
  constexpr uint8_t al() const { return uint8_t(ax); }
  constexpr uint8_t bh() const { return uint8_t(bx >> 8); }
  constexpr uint8_t bl() const { return uint8_t(bx); }
  constexpr uint8_t ch() const { return uint8_t(cx >> 8); }
  constexpr uint8_t cl() const { return uint8_t(cx); }
  constexpr uint8_t dh() const { return uint8_t(dx >> 8); }
  constexpr uint8_t dl() const { return uint8_t(dx); }

  // The setters keep the other half: with AX = 1234h, set_ah(0x4C) leaves 4C34h.
  constexpr void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  constexpr void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  constexpr void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  constexpr void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  constexpr void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  constexpr void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  constexpr void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
  constexpr void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }

  constexpr bool carry() const { return flags & FLAG_CARRY; }
  // Changes the carry bit alone, so the other flags survive.
  constexpr void set_carry(bool on) { flags = on ? (flags | FLAG_CARRY) : (flags & ~FLAG_CARRY); }
  constexpr bool zero() const { return flags & FLAG_ZERO; }
  constexpr void set_zero(bool on) { flags = on ? (flags | FLAG_ZERO) : (flags & ~FLAG_ZERO); }

  constexpr FarPtr ds_bx() const { return {ds, bx}; }
  constexpr FarPtr ds_dx() const { return {ds, dx}; }
  constexpr FarPtr ds_si() const { return {ds, si}; }
  constexpr FarPtr es_bx() const { return {es, bx}; }
  constexpr FarPtr ss_bp() const { return {ss, bp}; }
};

}  // namespace runtime
