// The palettes behind ports A8h-AEh, the mode flip-flop 6Ah and the state the dump shows.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/pc98/graphics.h"
#include "runtime/cpu.h"
#include "support/run_on.h"

namespace machine::pc98 {
namespace {

using test_support::run_on;
using Levels = std::array<uint8_t, 3>;  // red, green, blue

// Sets one analog palette entry through the ports: the index goes to A8h first, because the three
// level ports act on the entry it selects. The tests check such writes through port reads, the
// Graphics getters and the state dump. The same four ports serve the digital palette in
// eight-colour mode, so port 6Ah must have selected sixteen colours before this is called. Levels
// are listed red, green, blue, which is not the order of the port numbers.
void set_palette(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  runtime::out8(0xA8, index);
  runtime::out8(0xAC, red);
  runtime::out8(0xAA, green);
  runtime::out8(0xAE, blue);
}

TEST(AnalogPalette, HoldsFourBitLevelsPerEntryAndReadsThemBack) {
  Machine m({});
  std::array<uint8_t, 4> read_13{}, read_1{};
  run_on(m, [&] {
    runtime::out8(0x6A, 0x01);
    set_palette(13, 4, 14, 8);
    set_palette(1, 0x16, 0xF6, 0x36);  // only the low four bits are a level
    // set_palette left the index at 1, so entry 13 has to be selected again before it is read.
    runtime::out8(0xA8, 13);
    for (size_t i = 0; i < 4; ++i) read_13[i] = runtime::in8(uint16_t(0xA8 + 2 * i));
    runtime::out8(0xA8, 0x11);  // index 1
    for (size_t i = 0; i < 4; ++i) read_1[i] = runtime::in8(uint16_t(0xA8 + 2 * i));
  });
  EXPECT_EQ(m.graphics().palette(13), (Levels{4, 14, 8}));
  EXPECT_EQ(m.graphics().palette(1), (Levels{6, 6, 6}));
  EXPECT_EQ(read_13, (std::array<uint8_t, 4>{13, 14, 4, 8}));  // index, green, red, blue
  EXPECT_EQ(read_1, (std::array<uint8_t, 4>{1, 6, 6, 6}));
  EXPECT_EQ(m.graphics().display_levels(13), (Levels{4, 14, 8}));
}

TEST(ModeFlipFlop, SelectsSixteenColoursWithOneAndEightWithZero) {
  Machine m({});
  EXPECT_FALSE(m.graphics().analog());
  run_on(m, [&] { runtime::out8(0x6A, 0x01); });
  EXPECT_TRUE(m.graphics().analog());
  // Bits 1 to 3 name the flip-flop and bit 0 is its new value: 05h sets number 2, while 00h and
  // 01h act on number 0.
  run_on(m, [&] { runtime::out8(0x6A, 0x05); });  // another flip-flop of the same port
  EXPECT_TRUE(m.graphics().analog());
  run_on(m, [&] { runtime::out8(0x6A, 0x00); });
  EXPECT_FALSE(m.graphics().analog());
}

TEST(DigitalPalette, TakesThePortsInEightColourModeAndLeavesTheAnalogOneAlone) {
  Machine m({});
  // Kept for the end of the test: if the writes of 02h to A8h and 01h to ACh reached the analog
  // palette, they would change the red of entry 2.
  const Levels analog_2 = m.graphics().palette(2);
  // Bit 0 of a colour is blue, bit 1 red and bit 2 green, each shown at level 0 or 15. Colour 3 is
  // blue and red, so 15, 0, 15.
  EXPECT_EQ(m.graphics().display_levels(3), (Levels{15, 0, 15})) << "power-on: colour n shows as n";
  EXPECT_EQ(m.graphics().display_levels(6), (Levels{15, 15, 0}));
  uint8_t read_ae = 0;
  run_on(m, [&] {
    runtime::out8(0x6A, 0x00);
    // Each port holds two entries, the lower-numbered one in the high half: 70h gives 7 to entry 0
    // and 0 to entry 4.
    runtime::out8(0xAE, 0x70);  // entry 0 white, entry 4 black
    runtime::out8(0xA8, 0x02);  // entry 3 black, entry 7 red; not an analog index
    runtime::out8(0xAC, 0x01);  // entry 2 black, entry 6 blue
    read_ae = runtime::in8(0xAE);
  });
  const Graphics& g = m.graphics();
  EXPECT_EQ(read_ae, 0x70);
  EXPECT_EQ(g.display_levels(0), (Levels{15, 15, 15}));
  EXPECT_EQ(g.display_levels(4), (Levels{0, 0, 0}));
  EXPECT_EQ(g.display_levels(3), (Levels{0, 0, 0}));
  EXPECT_EQ(g.display_levels(7), (Levels{15, 0, 0}));
  EXPECT_EQ(g.display_levels(2), (Levels{0, 0, 0}));
  EXPECT_EQ(g.display_levels(6), (Levels{0, 0, 15}));
  // Entry 1 belongs to port AAh, which is not written here, so it still shows its power-on blue.
  EXPECT_EQ(g.display_levels(1), (Levels{0, 0, 15})) << "entry 1 untouched";
  EXPECT_EQ(g.palette(2), analog_2);
}

TEST(GraphicsState, DumpsDisplayModeGrcgAndPalette) {
  Machine m({});
  run_on(m, [&] {
    runtime::out8(0x6A, 0x01);
    set_palette(0, 1, 2, 3);
    set_palette(15, 15, 14, 13);
    runtime::out8(0x7C, 0xC0);
  });
  m.graphics().set_display_area(0xC0);
  m.graphics().set_shown(true);
  nlohmann::json state = m.graphics().state_json();
  EXPECT_EQ(state["shown"], true);
  EXPECT_EQ(state["analog"], true);
  EXPECT_EQ(state["grcg_mode"], 0xC0);
  EXPECT_EQ(state["display_area"], 0xC0);
  ASSERT_EQ(state["palette"].size(), 16u);
  EXPECT_EQ(state["palette"][0], nlohmann::json({1, 2, 3}));
  EXPECT_EQ(state["palette"][15], nlohmann::json({15, 14, 13}));
  m.graphics().set_shown(false);
  EXPECT_EQ(m.graphics().state_json()["shown"], false);
}

}  // namespace
}  // namespace machine::pc98
