#pragma once
// The meter hook driven by hand: sixteen part records in the program's data segment,
// handed to meter_hook as MXDRV hands them (SS:BP = record 0, DX = record size), with a
// hook behind it that records how it was reached.

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/cpu.h"
#include "screens/panel_fixture.h"

namespace screens {

constexpr uint16_t RECORDS_AT = 0xC000;

// One part record as the meters read it.
struct Record {
  uint8_t flags = 0;     // 00h: bit 4 restart
  uint8_t state = 0;     // 01h: bit 0 a note sounds, bit 7 lamp dark
  uint8_t pan = 0xC0;    // 05h
  uint8_t volume = 0;    // 07h
  uint8_t play = 0;      // 0Eh: bit 0 falling
  uint8_t note = 0;      // 15h
};

constexpr uint8_t RESTART = 0x10;
constexpr uint8_t SOUNDING = 0x01;
constexpr uint8_t LAMP_OFF = 0x80;
constexpr uint8_t PLAYING = 0x02;
constexpr uint8_t FALLING = 0x03;

class MeterTest : public PanelTest {
 protected:
  void SetUp() override {
    start();
    run([this] {
      meter_ticks = 0;
      prev_hook = runtime::install_handler([this](runtime::Regs& regs) { chained.push_back(regs); });
    });
  }

  // The records into memory, then `count` hook calls.
  void tick(int count = 1) {
    run([&] {
      for (int part = 0; part < METER_PARTS; ++part) {
        const runtime::FarPtr at{runtime::program_segments().data, uint16_t(RECORDS_AT + part * record_bytes)};
        const Record& r = records[size_t(part)];
        runtime::poke8(at + 0x00, r.flags);
        runtime::poke8(at + 0x01, r.state);
        runtime::poke8(at + 0x05, r.pan);
        runtime::poke8(at + 0x07, r.volume);
        runtime::poke8(at + 0x0E, r.play);
        runtime::poke8(at + 0x15, r.note);
      }
      for (int i = 0; i < count; ++i) {
        runtime::Regs regs;
        regs.ss = runtime::program_segments().data;
        regs.bp = RECORDS_AT;
        regs.dx = record_bytes;
        meter_hook(regs);
      }
    });
  }

  // Every record idle with a dark lamp: the hook then draws nothing.
  void all_quiet() {
    for (Record& r : records) r = Record{0, LAMP_OFF, 0xC0, 0, 0, 0};
  }

  // Rows of the bars and lamps of A-H (k) and P-W (j).
  static int fm_bar_row(int k) { return 72 + 31 * k; }
  static int fm_lamp_row(int k) { return 74 + 31 * k; }
  static int fm_strip_row(int k) { return 80 + 31 * k; }
  static int pcm_bar_x(int j) { return 24 + 88 * (j % 4); }
  static int pcm_bar_row(int j) { return 331 + 24 * (j / 4); }
  static int pcm_lamp_row(int j) { return 336 + 24 * (j / 4); }

  int lit(int y, int x_from, int x_to) {
    int n = 0;
    for (int x = x_from; x < x_to; ++x) n += colour(x, y) == display::COLOUR_RED;
    return n;
  }

  std::array<Record, METER_PARTS> records{};
  uint16_t record_bytes = 0x20;
  std::vector<runtime::Regs> chained;
};

}  // namespace screens
