// Every way a program reaches the planes — byte, word and block stores and loads, with
// the GRCG off, in TDW/TCR and in RMW, in 8- and 16-colour mode, across the page and
// plane boundaries of the windows — against a plain model of the planes and the GRCG
// that takes each access byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "machine/machine.h"
#include "machine/pc98/graphics.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine::pc98 {
namespace {

using test_support::run_on;

constexpr size_t PLANE_BYTES = Graphics::PLANE_BYTES;

// The planes and the GRCG as the hardware describes them, one byte at a time.
struct Model {
  std::array<std::array<uint8_t, PLANE_BYTES>, 4> planes{};
  uint8_t mode = 0;
  std::array<uint8_t, 4> tiles{};
  int next_tile = 0;
  bool analog = false;

  int present() const { return analog ? 4 : 3; }
  bool enabled(int p) const { return !(mode >> p & 1); }
  static int window_of(uint32_t linear) { return linear >= 0xE0000 ? 3 : int((linear - 0xA8000) / PLANE_BYTES); }

  void write(uint32_t linear, uint8_t data) {
    int window = window_of(linear);
    size_t offset = linear % PLANE_BYTES;
    if (window >= present()) return;
    if (!(mode & 0x80)) {
      planes[size_t(window)][offset] = data;
      return;
    }
    for (int p = 0; p < present(); ++p) {
      if (!enabled(p)) continue;
      uint8_t& byte = planes[size_t(p)][offset];
      byte = (mode & 0x40) ? uint8_t((byte & ~data) | (tiles[size_t(p)] & data)) : tiles[size_t(p)];
    }
  }

  uint8_t read(uint32_t linear) const {
    int window = window_of(linear);
    size_t offset = linear % PLANE_BYTES;
    if (window >= present()) return 0xFF;
    if ((mode & 0xC0) != 0x80) return planes[size_t(window)][offset];
    uint8_t equal = 0xFF;
    for (int p = 0; p < present(); ++p)
      if (enabled(p)) equal = uint8_t(equal & ~(planes[size_t(p)][offset] ^ tiles[size_t(p)]));
    return equal;
  }
};

// Small deterministic numbers for the sequence of accesses.
struct Numbers {
  uint32_t state = 12345;
  uint32_t next(uint32_t below) {
    state = state * 1664525 + 1013904223;
    return (state >> 8) % below;
  }
};

// Where the accesses go: segment and an offset range near the page and plane
// boundaries, so that stores and blocks overlap and cross them.
struct Area {
  uint16_t segment;
  uint16_t first;
  uint16_t span;
};
constexpr std::array<Area, 5> AREAS = {{
    {0xA800, 0x07E0, 0x40},  // blue, across a page boundary
    {0xA800, 0x7FE0, 0x40},  // blue into red at the plane boundary
    {0xB000, 0x7FE0, 0x40},  // red into green
    {0xB800, 0x0FE0, 0x40},  // green, across a page boundary
    {0xE000, 0x07E0, 0x40},  // intensity, across a page boundary
}};

TEST(GraphicsAccess, EveryAccessKindMatchesTheBytewiseModel) {
  Machine m({});
  Model model;
  Numbers n;
  int mismatches = 0;
  run_on(m, [&] {
    for (int step = 0; step < 20000 && mismatches < 10; ++step) {
      const Area& area = AREAS[n.next(AREAS.size())];
      const uint16_t off = uint16_t(area.first + n.next(area.span));
      const runtime::FarPtr at{area.segment, off};
      const uint32_t linear = at.linear();
      switch (n.next(10)) {
        case 0: {
          // Modes with the GRCG on most of the time, every plane mask and the unused bits.
          uint8_t mode = uint8_t(n.next(256) | (n.next(4) ? 0x80 : 0));
          runtime::out8(0x7C, mode);
          model.mode = mode;
          model.next_tile = 0;
          break;
        }
        case 1: {
          uint8_t tile = uint8_t(n.next(256));
          runtime::out8(0x7E, tile);
          model.tiles[size_t(model.next_tile)] = tile;
          model.next_tile = (model.next_tile + 1) % 4;
          break;
        }
        case 2: {
          bool analog = n.next(3) != 0;
          runtime::out8(0x6A, analog ? 0x01 : 0x00);
          model.analog = analog;
          break;
        }
        case 3: {
          uint8_t v = uint8_t(n.next(256));
          runtime::poke8(at, v);
          model.write(linear, v);
          break;
        }
        case 4: {
          uint16_t v = uint16_t(n.next(0x10000));
          runtime::poke16(at, v);
          model.write(linear, uint8_t(v));
          model.write((at + 1).linear(), uint8_t(v >> 8));
          break;
        }
        case 5: {
          std::vector<uint8_t> bytes(1 + n.next(40));
          for (uint8_t& b : bytes) b = uint8_t(n.next(256));
          runtime::copy_in(at, bytes.data(), bytes.size());
          for (size_t i = 0; i < bytes.size(); ++i) model.write((at + uint16_t(i)).linear(), bytes[i]);
          break;
        }
        case 6: {
          uint8_t got = runtime::peek8(at);
          if (got != model.read(linear)) {
            ADD_FAILURE() << "peek8 at step " << step;
            ++mismatches;
          }
          break;
        }
        case 7: {
          uint16_t got = runtime::peek16(at);
          uint16_t want = uint16_t(model.read(linear) | model.read((at + 1).linear()) << 8);
          if (got != want) {
            ADD_FAILURE() << "peek16 at step " << step;
            ++mismatches;
          }
          break;
        }
        default: {
          std::vector<uint8_t> got(1 + n.next(40));
          runtime::copy_out(got.data(), at, got.size());
          for (size_t i = 0; i < got.size(); ++i) {
            if (got[i] != model.read((at + uint16_t(i)).linear())) {
              ADD_FAILURE() << "copy_out byte " << i << " at step " << step;
              ++mismatches;
              break;
            }
          }
          break;
        }
      }
    }
  });
  for (int p = 0; p < 4; ++p) {
    Graphics::PlaneView plane = m.graphics().plane(p);
    size_t differ = 0;
    for (size_t offset = 0; offset < PLANE_BYTES; ++offset) differ += plane[offset] != model.planes[size_t(p)][offset];
    EXPECT_EQ(differ, 0u) << "plane " << p;
  }
}

// The GRCG's plane set follows the colour mode also while the GRCG stays on.
TEST(GraphicsAccess, AColourModeChangeUnderTheGrcgReachesTheIntensityPlane) {
  Machine m({});
  run_on(m, [&] {
    runtime::out8(0x6A, 0x00);
    runtime::out8(0x7C, 0x80);
    for (uint8_t tile : {0x11, 0x22, 0x33, 0x44}) runtime::out8(0x7E, tile);
    runtime::poke8(0xA800, 0, 0);
    runtime::out8(0x6A, 0x01);
    runtime::poke8(0xA800, 1, 0);
    runtime::out8(0x6A, 0x00);
    runtime::poke8(0xA800, 2, 0);
  });
  EXPECT_EQ(m.graphics().plane(3)[0], 0x00);
  EXPECT_EQ(m.graphics().plane(3)[1], 0x44);
  EXPECT_EQ(m.graphics().plane(3)[2], 0x00);
  for (size_t offset = 0; offset < 3; ++offset) EXPECT_EQ(m.graphics().plane(2)[offset], 0x33);
}

}  // namespace
}  // namespace machine::pc98
