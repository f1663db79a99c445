// The planes and the GRCG in front of them.
#include "machine/pc98/graphics.h"

#include <bit>
#include <cstring>

namespace machine::pc98 {
namespace {

constexpr uint16_t PORT_MODE_FLIP_FLOP = 0x6A;
constexpr uint16_t PORT_GRCG_MODE = 0x7C;
constexpr uint16_t PORT_GRCG_TILE = 0x7E;
constexpr std::array<uint16_t, 4> PORT_PALETTE = {0xA8, 0xAA, 0xAC, 0xAE};

// Window base of each plane: blue, red, green, intensity.
constexpr std::array<uint32_t, Graphics::PLANES> PLANE_BASE = {0xA8000, 0xB0000, 0xB8000, 0xE0000};

// Which plane a linear address of a mapped window belongs to.
int plane_of(uint32_t linear) {
  if (linear >= PLANE_BASE[3]) return 3;
  return int((linear - PLANE_BASE[0]) / Graphics::PLANE_BYTES);
}

}  // namespace

Graphics::Graphics(Memory& memory, IoBus& io)
    : analog_palette_{{{0, 0, 0}, {0, 0, 7}, {7, 0, 0}, {7, 0, 7}, {0, 7, 0}, {0, 7, 7}, {7, 7, 0}, {7, 7, 7},
                       {4, 4, 4}, {0, 0, 15}, {15, 0, 0}, {15, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 15, 0},
                       {15, 15, 15}}} {
  for (uint32_t base : PLANE_BASE) memory.map(base, base + PLANE_BYTES, *this);
  io.claim(PORT_MODE_FLIP_FLOP, nullptr, [this](uint8_t v) { write_mode(v); });
  io.claim(PORT_GRCG_MODE, nullptr, [this](uint8_t v) { write_grcg_mode(v); });
  io.claim(PORT_GRCG_TILE, nullptr, [this](uint8_t v) { write_tile(v); });
  for (int i = 0; i < int(PORT_PALETTE.size()); ++i)
    io.claim(PORT_PALETTE[size_t(i)], [this, i] { return read_palette_port(i); },
             [this, i](uint8_t v) { write_palette_port(i, v); });
}

uint8_t Graphics::read8(uint32_t linear) {
  int plane = plane_of(linear);
  if (plane >= planes_present()) return 0xFF;
  uint16_t offset = uint16_t(linear % PLANE_BYTES);
  if (grcg_on() && !grcg_rmw()) return tile_compare(offset);
  return planes_[size_t(plane)][offset];
}

void Graphics::write8(uint32_t linear, uint8_t value) {
  int plane = plane_of(linear);
  if (plane >= planes_present()) return;
  uint16_t offset = uint16_t(linear % PLANE_BYTES);
  if (grcg_on()) {
    grcg_store(offset, value);
    return;
  }
  planes_[size_t(plane)][offset] = value;
}

void Graphics::grcg_store(uint16_t offset, uint8_t data) {
  for (int p = 0; p < planes_present(); ++p) {
    if (!plane_enabled(p)) continue;
    uint8_t& byte = planes_[size_t(p)][offset];
    uint8_t tile = tiles_[size_t(p)];
    byte = grcg_rmw() ? uint8_t((byte & ~data) | (tile & data)) : tile;
  }
}

uint8_t Graphics::tile_compare(uint16_t offset) const {
  uint8_t equal = 0xFF;
  for (int p = 0; p < planes_present(); ++p)
    if (plane_enabled(p)) equal = uint8_t(equal & ~(planes_[size_t(p)][offset] ^ tiles_[size_t(p)]));
  return equal;
}

void Graphics::write_mode(uint8_t value) {
  if ((value & 0xFE) == 0x00) analog_ = value & 1;
}

void Graphics::write_grcg_mode(uint8_t value) {
  grcg_mode_ = value;
  next_tile_ = 0;
}

void Graphics::write_tile(uint8_t value) {
  tiles_[size_t(next_tile_)] = value;
  next_tile_ = (next_tile_ + 1) % PLANES;
}

uint8_t Graphics::colour(int x, int y) const {
  if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return 0;
  size_t offset = size_t(y) * ROW_BYTES + size_t(x / 8);
  int shift = 7 - x % 8;
  uint8_t c = 0;
  for (int p = 0; p < planes_present(); ++p) c = uint8_t(c | ((planes_[size_t(p)][offset] >> shift) & 1) << p);
  return c;
}

void Graphics::frame_colours(std::span<uint8_t, size_t(WIDTH) * HEIGHT> out) const {
  // The eight dots of a plane byte, one per byte lane, the leftmost dot in the lowest
  // address: four lookups and shifts give the colour numbers of eight dots at once.
  static_assert(std::endian::native == std::endian::little);
  static constexpr std::array<uint64_t, 256> SPREAD = [] {
    std::array<uint64_t, 256> spread{};
    for (int byte = 0; byte < 256; ++byte) {
      for (int dot = 0; dot < 8; ++dot) {
        if (byte & (0x80 >> dot)) spread[size_t(byte)] |= uint64_t(1) << (8 * dot);
      }
    }
    return spread;
  }();
  bool intensity = planes_present() == PLANES;
  uint8_t* dot = out.data();
  for (size_t offset = 0; offset < size_t(ROW_BYTES) * HEIGHT; ++offset, dot += 8) {
    uint64_t colours = SPREAD[planes_[0][offset]] | SPREAD[planes_[1][offset]] << 1 | SPREAD[planes_[2][offset]] << 2;
    if (intensity) colours |= SPREAD[planes_[PLANE_INTENSITY][offset]] << 3;
    std::memcpy(dot, &colours, sizeof colours);
  }
}

nlohmann::json Graphics::state_json() const {
  nlohmann::json palette = nlohmann::json::array();
  for (int i = 0; i < 16; ++i) {
    std::array<uint8_t, 3> rgb = this->palette(i);
    palette.push_back({rgb[0], rgb[1], rgb[2]});
  }
  return {{"shown", shown_},
          {"analog", analog_},
          {"grcg_mode", grcg_mode_},
          {"palette", palette},
          {"display_area", display_area_}};
}

}  // namespace machine::pc98
