// The eight connections, feedback and the stereo mix: which operators reach the
// output, what modulation does to the spectrum, and where the pan sends a channel.
#include <cmath>

#include "opm_fixture.h"

namespace machine::sound {
namespace {

using test_support::decibels;
using test_support::peak;
using test_support::rms;
using test_support::tone_amplitude;

// The carriers of each connection, as register-08h key bits.
constexpr std::array<uint8_t, 8> CARRIERS{KEY_C2,          KEY_C2,          KEY_C2,          KEY_C2,
                                          KEY_C1 | KEY_C2, KEY_M2 | KEY_C1 | KEY_C2, KEY_M2 | KEY_C1 | KEY_C2, KEY_ALL};
// Indexed by Slot, whose order differs from that of the key bits: slot 1 (M2) is 0x20 and slot 2
// (C1) is 0x10. Shifting 0x08 by the slot number would swap the two.
constexpr std::array<uint8_t, 4> SLOT_KEYS{KEY_M1, KEY_M2, KEY_C1, KEY_C2};

class OpmConnection : public OpmTest, public testing::WithParamInterface<int> {};

// Keys one slot at a time. With connection 4 the carrier mask is 0x50, so C1 (0x10) must sound,
// while M2 (0x20) must give exact silence because the carrier it feeds is not keyed.
TEST_P(OpmConnection, OnlyTheCarriersReachTheOutput) {
  int connection = GetParam();
  for (int slot = 0; slot < 4; ++slot) {
    opm_.reset();
    set_channel(0, uint8_t(connection));
    // All four operators get full level and the fastest attack, so a silent slot is silent because
    // of its routing and not its settings.
    for (int s = 0; s < 4; ++s) set_operator(0, s, {});
    set_pitch(0, 0x4A);
    key(0, SLOT_KEYS[size_t(slot)]);
    bool carrier = CARRIERS[size_t(connection)] & SLOT_KEYS[size_t(slot)];
    double level = peak(left_channel(render(0.05)));
    if (carrier) {
      EXPECT_GT(level, 8000) << "CON " << connection << " slot " << slot;
    } else {
      EXPECT_EQ(level, 0) << "CON " << connection << " slot " << slot;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Connections, OpmConnection, testing::Range(0, 8));

// A modulator keyed with the carrier of the path it feeds adds harmonics.
struct ModulationCase {
  // The modulator must feed the carrier directly. Only these two slots are keyed, so a path
  // through a third slot would be cut there.
  int connection;
  Slot modulator;
  Slot carrier;
};

class OpmModulation : public OpmTest, public testing::WithParamInterface<ModulationCase> {};

TEST_P(OpmModulation, AModulatorOnThePathAddsHarmonics) {
  const ModulationCase& c = GetParam();
  double base = documented_pitch_hz(65984, 4);
  // Returns the second harmonic relative to the fundamental in decibels, so the overall level
  // drops out. The reset keeps one keying from ringing into the next.
  auto second_harmonic = [&](uint8_t keys) {
    opm_.reset();
    set_channel(0, uint8_t(c.connection));
    for (int slot = 0; slot < 4; ++slot) set_operator(0, slot, {});
    OperatorSetting modulator;
    // TL 30 is 22.5 dB down, which bends the carrier's wave but leaves a fundamental to compare
    // with. This setting replaces the default the loop gave the slot.
    modulator.tl = 30;
    set_operator(0, c.modulator, modulator);
    set_pitch(0, 0x4A);
    key(0, keys);
    std::vector<double> out = left_channel(render(0.3), 0.1);
    return decibels(tone_amplitude(out, OPM_RATE, 2 * base) / tone_amplitude(out, OPM_RATE, base));
  };
  uint8_t carrier = SLOT_KEYS[size_t(c.carrier)];
  // The carrier alone must stay a sine, its second harmonic under a thousandth of the fundamental.
  // The second check keys the modulator too and changes nothing else.
  EXPECT_LT(second_harmonic(carrier), -60);
  EXPECT_GT(second_harmonic(uint8_t(carrier | SLOT_KEYS[size_t(c.modulator)])), -30);
}

// Connection 7 has no case, since all four of its slots are carriers.
INSTANTIATE_TEST_SUITE_P(Paths, OpmModulation,
                         testing::Values(ModulationCase{0, M2, C2}, ModulationCase{1, M2, C2},
                                         ModulationCase{2, M1, C2}, ModulationCase{3, M2, C2}, ModulationCase{3, C1, C2},
                                         ModulationCase{4, M2, C2}, ModulationCase{4, M1, C1}, ModulationCase{5, M1, C2},
                                         ModulationCase{5, M1, M2}, ModulationCase{6, M1, C1}));

TEST_F(OpmTest, FeedbackTurnsM1FromASineIntoABrighterWave) {
  double base = documented_pitch_hz(65984, 4);
  auto second_harmonic = [&](uint8_t feedback) {
    opm_.reset();
    // In connection 7 M1 goes straight to the output, so its feedback is heard without another
    // operator in between. Feedback 3 writes 0xC0 | 0x18 | 7 = 0xDF.
    set_channel(0, 7, feedback);
    set_operator(0, M1, {});
    set_pitch(0, 0x4A);
    key(0, KEY_M1);
    std::vector<double> out = left_channel(render(0.3), 0.1);
    return decibels(tone_amplitude(out, OPM_RATE, 2 * base) / tone_amplitude(out, OPM_RATE, base));
  };
  EXPECT_LT(second_harmonic(0), -60);
  double light = second_harmonic(3);
  EXPECT_GT(light, -60);
  EXPECT_GT(second_harmonic(5), light);
  EXPECT_GT(second_harmonic(7), -20);
}

struct PanCase {
  uint8_t pan;
  bool left;
  bool right;
};

class OpmPan : public OpmTest, public testing::WithParamInterface<PanCase> {};

TEST_P(OpmPan, PanBitsSendTheChannelToItsSides) {
  const PanCase& c = GetParam();
  // Pan fills the top two bits of the channel register: pan 2 writes 0x87 to 0x23. Channel 3 also
  // puts a nonzero channel number into each register address and into the key write, 0x43.
  set_channel(3, 7, 0, c.pan);
  set_operator(3, C2, {});
  set_pitch(3, 0x4A);
  key(3, KEY_C2);
  std::vector<int16_t> out = render(0.05);
  EXPECT_EQ(rms(left_channel(out)) > 1000, c.left);
  EXPECT_EQ(rms(right_channel(out)) > 1000, c.right);
  if (!c.left) {
    EXPECT_EQ(peak(left_channel(out)), 0);
  }
  if (!c.right) {
    EXPECT_EQ(peak(right_channel(out)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pans, OpmPan,
                         testing::Values(PanCase{0, false, false}, PanCase{1, true, false}, PanCase{2, false, true},
                                         PanCase{3, true, true}));

TEST_F(OpmTest, ChannelsAddUpAndClipAtSixteenBits) {
  for (int channel = 0; channel < 8; ++channel) {
    set_channel(channel, 7);
    for (int slot = 0; slot < 4; ++slot) set_operator(channel, slot, {});
    set_pitch(channel, 0x4A);
    key(channel, KEY_ALL);
  }
  // The keys all go on before this one render, so the carriers start together. Their sum would
  // peak near 32 * 8168 = 261,376, and 0.02 s covers over nine periods, enough to reach both
  // limits.
  std::vector<double> out = left_channel(render(0.02));
  // 32 carriers in phase: far beyond 16 bits, held at the limits.
  EXPECT_EQ(peak(out), 32768);
  // A peak of 32768 can only come from the negative limit, so the positive one needs its own
  // check.
  EXPECT_GE(*std::max_element(out.begin(), out.end()), 32767);
}

}  // namespace
}  // namespace machine::sound
