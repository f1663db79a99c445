// The planes behind the GRCG: tile-write and read-modify-write stores of 8 and 16 bits
// through any plane window, disabled planes, the tile sequence, the tile compare read
// and the intensity plane that only 16-colour mode has.
#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "machine/pc98/graphics.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine::pc98 {
namespace {

using test_support::run_on;
using Planes = std::array<uint8_t, 4>;  // blue, red, green, intensity

constexpr uint16_t SEG_BLUE = 0xA800, SEG_RED = 0xB000, SEG_GREEN = 0xB800, SEG_INTENSITY = 0xE000;
constexpr std::array<uint16_t, 4> PLANE_SEGMENTS = {SEG_BLUE, SEG_RED, SEG_GREEN, SEG_INTENSITY};

Planes planes_at(Machine& m, size_t offset) {
  Planes p{};
  for (int i = 0; i < 4; ++i) p[size_t(i)] = m.graphics().plane(i)[offset];
  return p;
}

// With the GRCG off: one byte into each plane through its own window.
void fill_planes(uint16_t offset, const Planes& bytes) {
  for (size_t i = 0; i < 4; ++i) runtime::poke8(PLANE_SEGMENTS[i], offset, bytes[i]);
}

void set_grcg(uint8_t mode, const Planes& tiles) {
  runtime::out8(0x7C, mode);
  for (uint8_t t : tiles) runtime::out8(0x7E, t);
}

struct StoreCase {
  const char* name;
  uint8_t mode;
  Planes tiles;
  uint16_t segment;  // the window written through
  bool word;
  uint16_t data;
  Planes low;   // the planes at the offset written ...
  Planes high;  // ... and at the next one (word stores)
};

constexpr Planes OLD_LOW = {0x12, 0x34, 0x56, 0x78};
constexpr Planes OLD_HIGH = {0xED, 0xCB, 0xA9, 0x87};
constexpr uint16_t AT = 80 * 123 + 7;

class GrcgStore : public testing::TestWithParam<StoreCase> {};

TEST_P(GrcgStore, ChangesEachEnabledPlane) {
  const StoreCase& c = GetParam();
  Machine m({});
  run_on(m, [&] {
    runtime::out8(0x6A, 0x01);
    fill_planes(AT, OLD_LOW);
    fill_planes(AT + 1, OLD_HIGH);
    set_grcg(c.mode, c.tiles);
    if (c.word)
      runtime::poke16(c.segment, AT, c.data);
    else
      runtime::poke8(c.segment, AT, uint8_t(c.data));
  });
  EXPECT_EQ(planes_at(m, AT), c.low);
  EXPECT_EQ(planes_at(m, AT + 1), c.high);
  EXPECT_EQ(planes_at(m, AT - 1), Planes{}) << "a neighbour changed";
  EXPECT_EQ(planes_at(m, AT + 2), Planes{}) << "a neighbour changed";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GrcgStore,
    testing::Values(
        // Tile write: the data is ignored, every enabled plane takes its tile.
        StoreCase{"tdw", 0x80, {0xFF, 0x00, 0xFF, 0x00}, SEG_BLUE, false, 0x5A, {0xFF, 0x00, 0xFF, 0x00}, OLD_HIGH},
        StoreCase{"tdw_red_intensity_off", 0x8A, {0xFF, 0x00, 0xFF, 0x00}, SEG_BLUE, false, 0x5A,
                  {0xFF, 0x34, 0xFF, 0x78}, OLD_HIGH},
        StoreCase{"tdw_word_green_off", 0x84, {0xFF, 0x00, 0xFF, 0x00}, SEG_BLUE, true, 0x1234,
                  {0xFF, 0x00, 0x56, 0x00}, {0xFF, 0x00, 0xA9, 0x00}},
        StoreCase{"tdw_all_off", 0x8F, {0xFF, 0xFF, 0xFF, 0xFF}, SEG_BLUE, true, 0xFFFF, OLD_LOW, OLD_HIGH},
        // Read-modify-write: (old AND NOT data) OR (tile AND data).
        StoreCase{"rmw", 0xC0, {0xFF, 0x00, 0xFF, 0x00}, SEG_BLUE, false, 0x0F, {0x1F, 0x30, 0x5F, 0x70}, OLD_HIGH},
        StoreCase{"rmw_blue_off", 0xC1, {0xFF, 0x00, 0xFF, 0x00}, SEG_BLUE, false, 0x0F, {0x12, 0x30, 0x5F, 0x70},
                  OLD_HIGH},
        StoreCase{"rmw_word", 0xC0, {0x00, 0xFF, 0x00, 0xFF}, SEG_BLUE, true, 0xF00F, {0x10, 0x3F, 0x50, 0x7F},
                  {0x0D, 0xFB, 0x09, 0xF7}},
        StoreCase{"rmw_word_intensity_off", 0xC8, {0x00, 0xFF, 0x00, 0xFF}, SEG_BLUE, true, 0xF00F,
                  {0x10, 0x3F, 0x50, 0x78}, {0x0D, 0xFB, 0x09, 0x87}},
        // Any plane's window reaches all planes.
        StoreCase{"rmw_through_green", 0xC0, {0xFF, 0x00, 0xFF, 0x00}, SEG_GREEN, false, 0x0F,
                  {0x1F, 0x30, 0x5F, 0x70}, OLD_HIGH},
        StoreCase{"tdw_through_intensity", 0x80, {0x01, 0x02, 0x03, 0x04}, SEG_INTENSITY, true, 0,
                  {0x01, 0x02, 0x03, 0x04}, {0x01, 0x02, 0x03, 0x04}},
        // Off: a plain store into the window's own plane.
        StoreCase{"off", 0x00, {0xFF, 0xFF, 0xFF, 0xFF}, SEG_RED, true, 0xF00F, {0x12, 0x0F, 0x56, 0x78},
                  {0xED, 0xF0, 0xA9, 0x87}},
        StoreCase{"rmw_bit_clear_means_off", 0x40, {0xFF, 0xFF, 0xFF, 0xFF}, SEG_BLUE, false, 0x00,
                  {0x00, 0x34, 0x56, 0x78}, OLD_HIGH}),
    [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(GrcgTiles, AreTakenBlueRedGreenIntensityAndWrap) {
  Machine m({});
  run_on(m, [&] {
    runtime::out8(0x6A, 0x01);
    set_grcg(0x80, {0x11, 0x22, 0x33, 0x44});
    runtime::out8(0x7E, 0x55);  // a fifth tile starts again at blue
    runtime::poke8(SEG_BLUE, 0, 0);
  });
  EXPECT_EQ(planes_at(m, 0), (Planes{0x55, 0x22, 0x33, 0x44}));
}

TEST(GrcgTiles, AModeWriteRestartsTheSequence) {
  Machine m({});
  run_on(m, [&] {
    runtime::out8(0x6A, 0x01);
    set_grcg(0x80, {0x11, 0x22, 0x33, 0x44});
    runtime::out8(0x7E, 0x55);
    runtime::out8(0x7E, 0x66);  // blue, red
    runtime::out8(0x7C, 0x80);
    runtime::out8(0x7E, 0x77);  // blue again, not green
    runtime::poke8(SEG_BLUE, 0, 0);
  });
  EXPECT_EQ(planes_at(m, 0), (Planes{0x77, 0x66, 0x33, 0x44}));
}

// Dot colours of one byte, left to right, as the four plane bytes.
Planes dots(const std::array<uint8_t, 8>& colours) {
  Planes p{};
  for (int x = 0; x < 8; ++x)
    for (int i = 0; i < 4; ++i)
      if (colours[size_t(x)] >> i & 1) p[size_t(i)] = uint8_t(p[size_t(i)] | 0x80 >> x);
  return p;
}

TEST(GrcgRead, ComparesEveryEnabledPlaneWithItsTile) {
  const std::array<uint8_t, 8> colours = {5, 5, 7, 1, 5, 13, 0, 5};
  const Planes colour_5 = {0xFF, 0x00, 0xFF, 0x00};
  Machine m({});
  uint16_t all = 0, without_intensity = 0;
  uint8_t through_red = 0, rmw_blue = 0, rmw_red = 0, off_green = 0;
  run_on(m, [&] {
    runtime::out8(0x6A, 0x01);
    fill_planes(10, dots(colours));
    fill_planes(11, dots({5, 5, 5, 5, 5, 5, 5, 5}));
    set_grcg(0x80, colour_5);
    all = runtime::peek16(SEG_BLUE, 10);
    through_red = runtime::peek8(SEG_RED, 10);
    set_grcg(0x88, colour_5);
    without_intensity = runtime::peek16(SEG_BLUE, 10);
    set_grcg(0xC0, colour_5);
    rmw_blue = runtime::peek8(SEG_BLUE, 10);
    rmw_red = runtime::peek8(SEG_RED, 10);
    runtime::out8(0x7C, 0x00);
    off_green = runtime::peek8(SEG_GREEN, 10);
  });
  EXPECT_EQ(all, 0xFFC9);  // dots 0, 1, 4, 7; the next byte is all colour 5
  EXPECT_EQ(through_red, 0xC9);
  EXPECT_EQ(without_intensity, 0xFFCD);  // dot 5 (13) also matches on B, R, G
  EXPECT_EQ(rmw_blue, dots(colours)[0]);
  EXPECT_EQ(rmw_red, dots(colours)[1]);
  EXPECT_EQ(off_green, dots(colours)[2]);
}

TEST(IntensityPlane, ExistsOnlyInSixteenColourMode) {
  Machine m({});
  uint8_t read_8_colour = 0, read_16_colour = 0;
  run_on(m, [&] {
    runtime::out8(0x6A, 0x00);
    runtime::poke8(SEG_INTENSITY, 5, 0xAA);  // ignored
    read_8_colour = runtime::peek8(SEG_INTENSITY, 5);
    set_grcg(0x80, {0xFF, 0xFF, 0xFF, 0xFF});
    runtime::poke8(SEG_BLUE, 6, 0);          // B, R, G only
    runtime::poke8(SEG_INTENSITY, 7, 0);     // no window, no store
    runtime::out8(0x7C, 0x00);
    runtime::out8(0x6A, 0x01);
    runtime::poke8(SEG_INTENSITY, 8, 0x3C);
    read_16_colour = runtime::peek8(SEG_INTENSITY, 8);
  });
  EXPECT_EQ(read_8_colour, 0xFF);
  EXPECT_EQ(planes_at(m, 5), Planes{});
  EXPECT_EQ(planes_at(m, 6), (Planes{0xFF, 0xFF, 0xFF, 0x00}));
  EXPECT_EQ(planes_at(m, 7), Planes{});
  EXPECT_EQ(read_16_colour, 0x3C);
  EXPECT_EQ(planes_at(m, 8)[3], 0x3C);
}

TEST(Picture, ColourNumbersComeFromTheFourPlanes) {
  Machine m({});
  const uint16_t row_399 = 80 * 399;
  run_on(m, [&] {
    runtime::out8(0x6A, 0x01);
    fill_planes(0, dots({1, 2, 4, 8, 15, 0, 9, 6}));
    fill_planes(row_399 + 79, dots({0, 0, 0, 0, 0, 0, 0, 13}));
  });
  const Graphics& g = m.graphics();
  std::vector<uint8_t> frame(size_t(Graphics::WIDTH) * Graphics::HEIGHT);
  g.frame_colours(std::span<uint8_t, size_t(Graphics::WIDTH) * Graphics::HEIGHT>(frame));
  const std::array<uint8_t, 8> expected = {1, 2, 4, 8, 15, 0, 9, 6};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(g.colour(x, 0), expected[size_t(x)]) << x;
    EXPECT_EQ(frame[size_t(x)], expected[size_t(x)]) << x;
  }
  EXPECT_EQ(g.colour(639, 399), 13);
  EXPECT_EQ(frame.back(), 13);
  EXPECT_EQ(g.colour(640, 0), 0);
  EXPECT_EQ(g.colour(0, -1), 0);

  run_on(m, [&] { runtime::out8(0x6A, 0x00); });
  EXPECT_EQ(g.colour(3, 0), 0) << "8-colour mode does not show the intensity plane";
  EXPECT_EQ(g.colour(6, 0), 1);
  EXPECT_EQ(g.colour(639, 399), 5);
  g.frame_colours(std::span<uint8_t, size_t(Graphics::WIDTH) * Graphics::HEIGHT>(frame));
  EXPECT_EQ(frame[3], 0);
  EXPECT_EQ(frame[6], 1);
  EXPECT_EQ(frame.back(), 5);
}

}  // namespace
}  // namespace machine::pc98
