#pragma once
// A sound chip's register file as the driver writes it: the last value of each
// register, and every write with the virtual time it happened at, handed to listeners
// (the sound emulation replays them against its own sample clock; tests read them).
//
// MXDRV keeps two: the YM2151 (OPM) of the FM devices and the SSG of the three square-
// wave devices.
//
// OPM (256 registers):
//   01       ------x-  LFO reset            08       -sssschh  key on: slots C2 M2 C1 M1, channel
//   0F       x--nnnnn  noise enable, freq   12       bbbbbbbb  Timer B
//   14       --xx-x-x  timer control        18 19 1B LFO frequency, depth, wave
//   20+ch    RLfffccc  pan, feedback, connection
//   28+ch    -ooonnnn  key code             30+ch    ffffff--  key fraction
//   38+ch    -ppp--aa  PMS, AMS
//   40+op    -dddmmmm  DT1, MUL   60+op -ttttttt TL   80+op kk-aaaaa KS, AR
//   A0+op    a--ddddd  AMS-EN, D1R         C0+op    dd-ddddd  DT2, D2R
//   E0+op    llllrrrr  D1L, RR             op = 8 * slot (M1 0, M2 1, C1 2, C2 3) + ch
// SSG (16 registers):
//   00-05    tone period of A, B, C (fine, coarse: 12 bits)
//   07       --nnnttt  mixer: noise and tone off bits (set = off)
//   08-0A    ----llll  level of A, B, C

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/core/clock.h"

namespace machine::mxdrv {

struct RegisterWrite {
  Nanoseconds time_ns;
  uint8_t reg;
  uint8_t value;
};

class RegisterFile {
 public:
  using Listener = std::function<void(const RegisterWrite&)>;

  RegisterFile(const Clock& clock, uint16_t register_count);

  void write(uint8_t reg, uint8_t value);
  uint8_t value(uint8_t reg) const { return reg < values_.size() ? values_[reg] : 0; }

  void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }

 private:
  const Clock& clock_;
  std::vector<uint8_t> values_;
  std::vector<Listener> listeners_;
};

// OPM register bases.
constexpr uint8_t OPM_LFO_RESET = 0x01;
constexpr uint8_t OPM_KEY_ON = 0x08;
constexpr uint8_t OPM_NOISE = 0x0F;
constexpr uint8_t OPM_TIMER_B = 0x12;
constexpr uint8_t OPM_TIMER_CONTROL = 0x14;
constexpr uint8_t OPM_LFO_FREQUENCY = 0x18;
constexpr uint8_t OPM_LFO_DEPTH = 0x19;
constexpr uint8_t OPM_LFO_WAVE = 0x1B;
constexpr uint8_t OPM_CHANNEL_CONTROL = 0x20;
constexpr uint8_t OPM_KEY_CODE = 0x28;
constexpr uint8_t OPM_KEY_FRACTION = 0x30;
constexpr uint8_t OPM_SENSITIVITY = 0x38;
constexpr uint8_t OPM_DT1_MUL = 0x40;
constexpr uint8_t OPM_TOTAL_LEVEL = 0x60;
constexpr uint8_t OPM_KS_AR = 0x80;
constexpr uint8_t OPM_AMS_D1R = 0xA0;
constexpr uint8_t OPM_DT2_D2R = 0xC0;
constexpr uint8_t OPM_D1L_RR = 0xE0;
// Timer control: load Timer B, enable its IRQ, reset its flag; or only the reset.
constexpr uint8_t OPM_TIMER_B_RUN = 0x2A;
constexpr uint8_t OPM_TIMER_B_STOP = 0x20;

// SSG registers.
constexpr uint8_t SSG_TONE = 0x00;
constexpr uint8_t SSG_MIXER = 0x07;
constexpr uint8_t SSG_LEVEL = 0x08;
constexpr uint8_t SSG_TONES_ONLY = 0x38;

}  // namespace machine::mxdrv
