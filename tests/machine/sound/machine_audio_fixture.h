#pragma once
// A machine with its sound, and a DOS program's ways to drive it: ZINDO's samples and
// settings, MXDRV's devices, block and songs; then the whole run rendered and measured.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/sound/machine_audio.h"
#include "machine/zindo/zindo.h"
#include "runtime/cpu.h"
#include "support/audio_analysis.h"
#include "support/mdx_builder.h"
#include "support/run_on.h"

namespace machine::sound {

constexpr double OUT_RATE = 48'000;
constexpr uint16_t TRANSFER_OFFSET = 0x400;
constexpr size_t SAMPLE_BLOCK_BYTES = 1024;

// 16-bit PCM at ZINDO's rate: a sine for each (frequency, seconds) in turn.
inline std::vector<int16_t> tones(std::initializer_list<std::pair<double, double>> segments, double amplitude = 16000) {
  std::vector<int16_t> values;
  for (auto [hz, seconds] : segments) {
    size_t count = size_t(seconds * PCM_SAMPLE_RATE_HZ);
    for (size_t i = 0; i < count; ++i) {
      values.push_back(int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / PCM_SAMPLE_RATE_HZ))));
    }
  }
  return values;
}

class MachineAudioTest : public testing::Test {
 protected:
  MachineAudioTest() { m_.audio(); }

  // Runs `program` as a DOS program on the machine, then renders everything that ran.
  void run(const std::function<void()>& program) {
    test_support::run_on(m_, program);
    m_.audio().render([this](std::span<const int16_t> frames) { out_.insert(out_.end(), frames.begin(), frames.end()); });
  }

  // In the program: ---------------------------------------------------------------
  static Regs mxdrv(uint16_t ax, Regs regs = {}) {
    regs.ax = ax;
    runtime::int86(mxdrv::INT_MXDRV, regs);
    return regs;
  }
  static Regs zindo(uint16_t ax, uint16_t dx = 0) {
    Regs regs;
    regs.ax = ax;
    regs.dx = dx;
    runtime::int86(zindo::ZINDO_VECTOR, regs);
    return regs;
  }
  // Sends the values to a slot in blocks, as the selector does, as 16-bit or 8-bit
  // PCM, and registers them.
  static void send_sample(int slot, std::span<const int16_t> values, int bits = 16) {
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
      if (bits == 8) {
        bytes.push_back(uint8_t(int8_t(v >> 8)));
      } else {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
      }
    }
    Regs regs;
    regs.ds = runtime::program_segments().data;
    for (size_t at = 0; at < bytes.size(); at += SAMPLE_BLOCK_BYTES) {
      size_t count = std::min(SAMPLE_BLOCK_BYTES, bytes.size() - at);
      runtime::copy_in({regs.ds, TRANSFER_OFFSET}, bytes.data() + at, count);
      regs.ax = uint16_t(0x0500 | slot);
      regs.si = TRANSFER_OFFSET;
      regs.cx = uint16_t(count);
      runtime::int86(zindo::ZINDO_VECTOR, regs);
      ASSERT_EQ(regs.al(), 0);
    }
    regs.ax = uint16_t(0x0600 | slot);
    regs.cx = bits == 8 ? 0x0101 : 0x0001;
    runtime::int86(zindo::ZINDO_VECTOR, regs);
    ASSERT_EQ(regs.al(), 0);
  }
  static void assign(std::array<uint8_t, 8> devices) {
    Regs regs;
    regs.ds = runtime::program_segments().data;
    runtime::copy_in({regs.ds, TRANSFER_OFFSET}, devices.data(), devices.size());
    regs.bx = TRANSFER_OFFSET;
    mxdrv(0x0D03, regs);
  }
  // Bit j of the block's PCM byte switches part P + j off.
  static void mute_pcm(uint8_t bits) {
    Regs regs;
    regs.ds = runtime::program_segments().data;
    regs.bx = TRANSFER_OFFSET;
    mxdrv(0x0C00, regs);
    runtime::poke8({regs.ds, uint16_t(TRANSFER_OFFSET + mxdrv::BLOCK_PCM_MUTE)}, bits);
    mxdrv(0x0C01, regs);
  }
  // Loads and starts the song; returns the virtual time of the start.
  Nanoseconds play_song(const test_support::MdxBuilder& song) {
    std::vector<uint8_t> bytes = song.build();
    Regs regs;
    regs.ds = runtime::program_segments().data;
    runtime::copy_in({regs.ds, TRANSFER_OFFSET}, bytes.data(), bytes.size());
    regs.bx = TRANSFER_OFFSET;
    regs.cx = uint16_t(bytes.size());
    EXPECT_FALSE(mxdrv(0x0200, regs).carry());
    mxdrv(0x0400);
    return m_.clock().now_ns();
  }
  // Lets `seconds` of virtual time pass, as a program waiting for a key.
  void wait(double seconds) {
    Nanoseconds until = m_.clock().now_ns() + Nanoseconds(seconds * double(NS_PER_S));
    while (m_.clock().next_event_ns() <= until) m_.idle();
  }

  // Measuring: ----------------------------------------------------------------------
  std::vector<double> side(int channel, double from_s, double length_s) const {
    return test_support::channel_of(std::span<const int16_t>(out_), channel, size_t(from_s * OUT_RATE),
                                    size_t(length_s * OUT_RATE));
  }
  double tone(int channel, double from_s, double length_s, double hz) const {
    return test_support::tone_amplitude(side(channel, from_s, length_s), OUT_RATE, hz);
  }
  static double seconds(Nanoseconds time_ns) { return double(time_ns) / double(NS_PER_S); }

  Machine m_{{}};
  std::vector<int16_t> out_;
};

}  // namespace machine::sound
