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

// Four offsets' plane bytes side by side, and the same space as bytes and as words.
using FourOffsets = uint32_t __attribute__((vector_size(16)));
using SixteenBytes = uint8_t __attribute__((vector_size(16)));
using EightWords = uint16_t __attribute__((vector_size(16)));

// The four bytes of `data`, each over the four lanes of its offset: every byte twice,
// then every byte pair twice (two interleaves of the vector with itself).
FourOffsets spread_four(uint32_t four_bytes) {
  const auto data = SixteenBytes(FourOffsets{four_bytes, 0, 0, 0});
  const auto twice = EightWords(__builtin_shufflevector(data, data, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  return FourOffsets(__builtin_shufflevector(twice, twice, 0, 8, 1, 9, 2, 10, 3, 11));
}

}  // namespace

Graphics::Graphics(Memory& memory, IoBus& io)
    : analog_palette_{{{0, 0, 0}, {0, 0, 7}, {7, 0, 0}, {7, 0, 7}, {0, 7, 0}, {0, 7, 7}, {7, 7, 0}, {7, 7, 7},
                       {4, 4, 4}, {0, 0, 15}, {15, 0, 0}, {15, 0, 15}, {0, 15, 0}, {0, 15, 15}, {15, 15, 0},
                       {15, 15, 15}}} {
  update_grcg_masks();
  for (uint32_t base : PLANE_BASE) memory.map(base, base + PLANE_BYTES, *this);
  io.claim(PORT_MODE_FLIP_FLOP, this, nullptr, [](void* g, uint8_t v) { static_cast<Graphics*>(g)->write_mode(v); });
  io.claim(PORT_GRCG_MODE, this, nullptr, [](void* g, uint8_t v) { static_cast<Graphics*>(g)->write_grcg_mode(v); });
  io.claim(PORT_GRCG_TILE, this, nullptr, [](void* g, uint8_t v) { static_cast<Graphics*>(g)->write_tile(v); });
  claim_palette_port<0>(io);
  claim_palette_port<1>(io);
  claim_palette_port<2>(io);
  claim_palette_port<3>(io);
}

template <int PORT>
void Graphics::claim_palette_port(IoBus& io) {
  io.claim(
      PORT_PALETTE[PORT], this, [](void* g) { return static_cast<Graphics*>(g)->read_palette_port(PORT); },
      [](void* g, uint8_t v) { static_cast<Graphics*>(g)->write_palette_port(PORT, v); });
}

uint16_t Graphics::read16(uint32_t linear) {
  const int plane = plane_of(linear);
  const uint32_t* dots = &dots_[linear % PLANE_BYTES];
  return uint16_t(load(plane, dots[0]) | load(plane, dots[1]) << 8);
}

void Graphics::write16(uint32_t linear, uint16_t value) {
  store_pair(store_masks(plane_of(linear)), &dots_[linear % PLANE_BYTES], value);
}

// A run lies within one page, so within one plane.
void Graphics::read_run(uint32_t linear, uint8_t* out, size_t bytes) {
  const int plane = plane_of(linear);
  const uint32_t* dots = &dots_[linear % PLANE_BYTES];
  for (size_t i = 0; i < bytes; ++i) out[i] = load(plane, dots[i]);
}

// The masks once for the whole run, and four offsets at a time.
void Graphics::write_run(uint32_t linear, const uint8_t* in, size_t bytes) {
  const StoreMasks masks = store_masks(plane_of(linear));
  uint32_t* dots = &dots_[linear % PLANE_BYTES];
  const FourOffsets lanes = FourOffsets{} + uint32_t(masks.lanes);
  const FourOffsets fixed = FourOffsets{} + uint32_t(masks.fixed);
  const FourOffsets tiles = FourOffsets{} + uint32_t(masks.tiles);
  size_t i = 0;
  for (; i + 4 <= bytes; i += 4) {
    uint32_t data;
    std::memcpy(&data, in + i, sizeof data);
    FourOffsets four;
    std::memcpy(&four, dots + i, sizeof four);
    four = stored(four, spread_four(data), lanes, fixed, tiles, masks.from_tiles);
    std::memcpy(dots + i, &four, sizeof four);
  }
  for (; i < bytes; ++i) store(masks, dots[i], in[i]);
}

void Graphics::update_grcg_masks() {
  store_mask_ = 0;
  for (int p = 0; p < planes_present(); ++p)
    if (plane_enabled(p)) store_mask_ |= uint32_t{0xFF} << (8 * p);
  from_tiles_ = grcg_on();
  fixed_mask_ = grcg_on() && grcg_rmw() ? 0 : ~uint64_t{0};
  for (size_t p = 0; p < PLANES; ++p) {
    // The intensity window of the 8-colour mode is an empty bus, GRCG or not.
    if (int(p) >= planes_present()) {
      lanes_[p] = 0;
      load_[p] = Load::ABSENT;
    } else if (!grcg_on()) {
      lanes_[p] = (uint32_t{0xFF} << (8 * p)) * SPREAD_PAIR;
      load_[p] = Load::PLANE_BYTE;
    } else {
      lanes_[p] = store_mask_ * SPREAD_PAIR;
      load_[p] = grcg_rmw() ? Load::PLANE_BYTE : Load::TILE_COMPARE;
    }
  }
}

void Graphics::write_mode(uint8_t value) {
  if ((value & 0xFE) != 0x00) return;
  analog_ = value & 1;
  update_grcg_masks();
}

void Graphics::write_grcg_mode(uint8_t value) {
  grcg_mode_ = value;
  next_tile_ = 0;
  update_grcg_masks();
}

// The tile goes into its plane's lane of both words by shifts alone: the tile writes of
// a colour change come four in a row, each one's lane waiting on the one before.
void Graphics::write_tile(uint8_t value) {
  const int shift = 8 * next_tile_;
  tiles_ = (tiles_ & ~(uint64_t{0xFF} * SPREAD_PAIR << shift)) | (value * SPREAD_PAIR) << shift;
  next_tile_ = (next_tile_ + 1) & (PLANES - 1);
}

uint8_t Graphics::colour(int x, int y) const {
  if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return 0;
  size_t offset = size_t(y) * ROW_BYTES + size_t(x / 8);
  int shift = 7 - x % 8;
  uint8_t c = 0;
  uint32_t dots = dots_[offset];
  for (int p = 0; p < planes_present(); ++p) c = uint8_t(c | ((dots >> (8 * p + shift)) & 1) << p);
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
    uint32_t dots = dots_[offset];
    uint64_t colours = SPREAD[uint8_t(dots)] | SPREAD[uint8_t(dots >> 8)] << 1 | SPREAD[uint8_t(dots >> 16)] << 2;
    if (intensity) colours |= SPREAD[uint8_t(dots >> 24)] << 3;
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
