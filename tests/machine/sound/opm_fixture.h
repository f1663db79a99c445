#pragma once
// An OPM on its own with helpers to set up a voice the way a driver would, and to
// render and measure it.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "machine/sound/opm.h"
#include "support/audio_analysis.h"

namespace machine::sound {

constexpr double OPM_RATE = OPM_SAMPLE_RATE_HZ;

// Register slots: the order of the operator registers.
enum Slot : int { M1 = 0, M2 = 1, C1 = 2, C2 = 3 };
// Register 08h key bits for each slot.
constexpr uint8_t KEY_M1 = 0x08, KEY_C1 = 0x10, KEY_M2 = 0x20, KEY_C2 = 0x40, KEY_ALL = 0x78;

struct OperatorSetting {
  uint8_t dt1 = 0, mul = 1, tl = 0, ks = 0, ar = 31, ams_en = 0, d1r = 0, dt2 = 0, d2r = 0, d1l = 0, rr = 15;
};

// The left or right channel of rendered stereo, optionally a stretch of it in seconds.
inline std::vector<double> left_channel(const std::vector<int16_t>& stereo, double from_s = 0, double length_s = -1) {
  return test_support::channel_of(std::span<const int16_t>(stereo), 0, size_t(from_s * OPM_RATE),
                                  length_s < 0 ? SIZE_MAX : size_t(length_s * OPM_RATE));
}
inline std::vector<double> right_channel(const std::vector<int16_t>& stereo) {
  return test_support::channel_of(std::span<const int16_t>(stereo), 1);
}

class OpmTest : public testing::Test {
 protected:
  void set_operator(int channel, int slot, const OperatorSetting& s) {
    int op = 8 * slot + channel;
    opm_.write(uint8_t(0x40 + op), uint8_t(s.dt1 << 4 | s.mul));
    opm_.write(uint8_t(0x60 + op), s.tl);
    opm_.write(uint8_t(0x80 + op), uint8_t(s.ks << 6 | s.ar));
    opm_.write(uint8_t(0xA0 + op), uint8_t(s.ams_en << 7 | s.d1r));
    opm_.write(uint8_t(0xC0 + op), uint8_t(s.dt2 << 6 | s.d2r));
    opm_.write(uint8_t(0xE0 + op), uint8_t(s.d1l << 4 | s.rr));
  }
  // Pan bits: 1 left, 2 right.
  void set_channel(int channel, uint8_t connection, uint8_t feedback = 0, uint8_t pan = 3) {
    opm_.write(uint8_t(0x20 + channel), uint8_t(pan << 6 | feedback << 3 | connection));
  }
  void set_pitch(int channel, uint8_t key_code, uint8_t key_fraction = 0) {
    opm_.write(uint8_t(0x28 + channel), key_code);
    opm_.write(uint8_t(0x30 + channel), uint8_t(key_fraction << 2));
  }
  void key(int channel, uint8_t slots) { opm_.write(0x08, uint8_t(slots | channel)); }

  // One carrier, connection 7: only the keyed slot sounds.
  void one_carrier(int channel, uint8_t key_code, const OperatorSetting& s = {}, uint8_t key_fraction = 0) {
    set_channel(channel, 7);
    set_operator(channel, C2, s);
    set_pitch(channel, key_code, key_fraction);
    key(channel, KEY_C2);
  }

  std::vector<int16_t> render(double seconds) {
    std::vector<int16_t> out(2 * size_t(seconds * OPM_RATE));
    opm_.generate(out.data(), out.size() / 2);
    return out;
  }
  // The strongest pitch of the left channel over `seconds` of sound.
  double measured_pitch(double seconds = 0.5, double low_hz = 20, double high_hz = 12000) {
    return test_support::peak_frequency(left_channel(render(seconds)), OPM_RATE, low_hz, high_hz);
  }

  Opm opm_;
};

// The phase rules of the chip's documentation, worked by hand: the ROM's step for
// octave 7 shifted down to the octave, over 2^20, at 62,500 samples per second.
inline double documented_pitch_hz(double octave_7_step, int octave) {
  return octave_7_step / (1 << (7 - octave)) * OPM_RATE / 1048576.0;
}

}  // namespace machine::sound
