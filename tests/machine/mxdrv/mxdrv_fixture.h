#pragma once
// A machine with MXDRV and a DOS program that talks to it through INT F1h, with a tick
// hook that records every tick: its time, the registers it came with and a copy of
// the 16 part records.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "runtime/cpu.h"
#include "support/mdx_builder.h"
#include "support/run_on.h"

namespace machine::mxdrv {

using test_support::MdxBuilder;
using test_support::MdxTrack;

struct TickSeen {
  Nanoseconds time_ns;
  Regs regs;
  std::array<std::array<uint8_t, RECORD_BYTES>, PART_COUNT> records;
  uint16_t loop_count;
};

// An OPM write with the tick it fell in (1 = the first tick after play; 0 outside a
// tick, as the writes of play and stop).
struct OpmWriteSeen {
  size_t tick;
  uint8_t reg;
  uint8_t value;
};

class MxdrvTest : public testing::Test {
 protected:
  void boot() {
    machine_ = std::make_unique<Machine>(config_);
    if (driver())
      driver()->opm().add_listener([this](const RegisterWrite& w) {
        bool in_tick = m().pic().in_service() & (1u << IRQ_SOUND);
        opm_writes_.push_back({in_tick ? ticks_.size() + 1 : 0, w.reg, w.value});
      });
  }
  Machine& m() { return *machine_; }
  Mxdrv* driver() { return machine_->mxdrv(); }
  void run(const std::function<void()>& body) { test_support::run_on(*machine_, body); }

  static Regs call(uint16_t ax, Regs regs = {}) {
    regs.ax = ax;
    runtime::int86(INT_MXDRV, regs);
    return regs;
  }
  // The song at the program's DS:0000, then function 02h; true when taken.
  static bool load(const std::vector<uint8_t>& song) {
    Regs regs;
    regs.ds = runtime::program_segments().data;
    regs.bx = 0;
    regs.cx = uint16_t(song.size());
    runtime::copy_in({regs.ds, 0}, song.data(), song.size());
    return !call(0x0200, regs).carry();
  }
  static void play() { call(0x0400); }

  // Installs the recording hook in front of the current one.
  void record_ticks() {
    Regs regs = call(0x0E00);
    FarPtr previous{regs.ds, regs.bx};
    FarPtr hook = runtime::install_handler([this, previous](Regs& r) {
      TickSeen seen{m().clock().now_ns(), r, {}, 0};
      for (int part = 0; part < PART_COUNT; ++part)
        std::copy_n(m().memory().ram(r.ss_bp().linear() + uint32_t(part) * r.dx), RECORD_BYTES,
                    seen.records[size_t(part)].begin());
      seen.loop_count = driver()->sequencer().loop_count();
      ticks_.push_back(seen);
      runtime::far_call(previous, r);
    });
    regs.ds = hook.seg;
    regs.bx = hook.off;
    call(0x0E01, regs);
  }

  // Lets time pass until `count` more ticks were recorded, or for as long as that
  // many ticks at the slowest tempo would take.
  void run_ticks(size_t count) {
    size_t target = ticks_.size() + count;
    Nanoseconds until = m().clock().now_ns() + (count + 1) * timer_b_period_ns(0);
    while (ticks_.size() < target && m().clock().next_event_ns() <= until) m().idle();
  }
  void run_for(Nanoseconds span_ns) {
    Nanoseconds until = m().clock().now_ns() + span_ns;
    while (m().clock().next_event_ns() <= until) m().idle();
  }

  // Plays `song` from a program and records `count` ticks.
  void play_ticks(const MdxBuilder& song, size_t count) {
    run([&] {
      ASSERT_TRUE(load(song.build()));
      record_ticks();
      play();
      run_ticks(count);
    });
  }

  // Ticks (1-based) at which part `part` had a key on, from its records.
  std::vector<size_t> key_on_ticks(int part) const {
    std::vector<size_t> at;
    for (size_t i = 0; i < ticks_.size(); ++i)
      if (ticks_[i].records[size_t(part)][0x00] & 0x10) at.push_back(i + 1);
    return at;
  }
  // OPM key-on (slots set) and key-off writes of `channel`, as (tick, on).
  std::vector<std::pair<size_t, bool>> key_events(int channel) const {
    std::vector<std::pair<size_t, bool>> events;
    for (const OpmWriteSeen& w : opm_writes_)
      if (w.tick > 0 && w.reg == OPM_KEY_ON && (w.value & 7) == channel)
        events.push_back({w.tick, (w.value & 0x78) != 0});
    return events;
  }

  // The key codes of channel `channel` at each of its key ons, with their ticks.
  std::vector<std::pair<size_t, uint8_t>> keyed_codes(int channel) const {
    std::vector<std::pair<size_t, uint8_t>> codes;
    uint8_t code = 0;
    for (const OpmWriteSeen& w : opm_writes_) {
      if (w.reg == OPM_KEY_CODE + channel) code = w.value;
      if (w.tick > 0 && w.reg == OPM_KEY_ON && (w.value & 7) == channel && (w.value & 0x78))
        codes.push_back({w.tick, code});
    }
    return codes;
  }
  // Every value written to `reg`, with its tick.
  std::vector<std::pair<size_t, uint8_t>> writes_to(uint8_t reg) const {
    std::vector<std::pair<size_t, uint8_t>> values;
    for (const OpmWriteSeen& w : opm_writes_)
      if (w.tick > 0 && w.reg == reg) values.push_back({w.tick, w.value});
    return values;
  }
  static uint8_t code_of(uint8_t note) { return opm_key_code(uint16_t(64 * note + 5)); }

  MachineConfig config_;
  std::unique_ptr<Machine> machine_;
  std::vector<TickSeen> ticks_;
  std::vector<OpmWriteSeen> opm_writes_;
};

}  // namespace machine::mxdrv
