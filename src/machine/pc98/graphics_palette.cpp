// The palettes: sixteen analog entries of 4-bit levels in 16-colour mode, eight digital
// entries of one bit per gun in 8-colour mode, both behind ports A8h-AEh.
#include "machine/pc98/graphics.h"

namespace machine::pc98 {
namespace {

constexpr int RED = 0, GREEN = 1, BLUE = 2;
constexpr int PORT_INDEX = 0;  // A8h in 16-colour mode
// The level each of the ports AAh, ACh, AEh holds, by port order.
constexpr std::array<int, 4> PORT_LEVEL = {-1, GREEN, RED, BLUE};
// The digital palette port of entry n (and n + 4), by port order: 0 and 4 in AEh,
// 1 and 5 in AAh, 2 and 6 in ACh, 3 and 7 in A8h.
constexpr std::array<int, 4> DIGITAL_PORT = {3, 1, 2, 0};
constexpr uint8_t LEVEL_MASK = 0x0F;
constexpr uint8_t FULL_LEVEL = 15;

}  // namespace

uint8_t Graphics::read_palette_port(int port) {
  if (!analog_) return digital_palette_[size_t(port)];
  if (port == PORT_INDEX) return palette_index_;
  return analog_palette_[palette_index_][size_t(PORT_LEVEL[size_t(port)])];
}

void Graphics::write_palette_port(int port, uint8_t value) {
  if (!analog_) {
    digital_palette_[size_t(port)] = uint8_t(value & 0x77);
    return;
  }
  if (port == PORT_INDEX) {
    palette_index_ = uint8_t(value & LEVEL_MASK);
    return;
  }
  analog_palette_[palette_index_][size_t(PORT_LEVEL[size_t(port)])] = uint8_t(value & LEVEL_MASK);
}

std::array<uint8_t, 3> Graphics::palette(int index) const { return analog_palette_[size_t(index) & LEVEL_MASK]; }

std::array<uint8_t, 3> Graphics::display_levels(uint8_t colour) const {
  if (analog_) return palette(colour);
  uint8_t ports = digital_palette_[size_t(DIGITAL_PORT[colour & 3])];
  uint8_t grb = (colour & 4) ? ports & 0x07 : ports >> 4;
  auto gun = [&](int bit) { return uint8_t((grb >> bit) & 1 ? FULL_LEVEL : 0); };
  return {gun(1), gun(2), gun(0)};
}

}  // namespace machine::pc98
