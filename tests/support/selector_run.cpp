/*
 * Scripts a run of the selector in virtual time. Key presses, checks and the final stop are all
 * events on the clock of one machine, so they have to be queued before run() hands control to the
 * selector. The dots are read from that same machine, either inside a check or after the run.
 */
#include "support/selector_run.h"

#include <algorithm>

#include "app/entry.h"
#include "machine/pc98/graphics.h"
#include "machine/pc98/keyboard.h"

namespace hervo::test {

constexpr uint8_t SCAN_ESC = 0x00;
constexpr uint8_t SCAN_SHIFT = 0x70;

machine::Machine& SelectorRun::machine() {
  // A machine already made is not built again, so `config` must be complete before the first call
  // that needs it.
  if (!machine_) machine_.emplace(config);
  return *machine_;
}

void SelectorRun::press_at(machine::Nanoseconds when_ns, uint8_t scan, bool with_shift) {
  machine::Machine& m = machine();
  m.clock().schedule_at(when_ns, [&m, scan, with_shift] {
    if (with_shift) m.keyboard().key_down(SCAN_SHIFT);
    m.keyboard().key_down(scan);
    m.keyboard().key_up(scan);
  });
  // SHIFT goes up in an event of its own 50 ms later, which gives the program time to see the key
  // while SHIFT is still down.
  if (with_shift) {
    m.clock().schedule_at(when_ns + 50 * machine::NS_PER_MS, [&m] { m.keyboard().key_up(SCAN_SHIFT); });
  }
}

void SelectorRun::at(machine::Nanoseconds when_ns, std::function<void()> check) {
  machine().clock().schedule_at(when_ns, std::move(check));
}

machine::RunResult SelectorRun::run(const std::string& tail, std::optional<machine::Nanoseconds> escape_ns) {
  machine::Machine& m = machine();
  // Without ESC the limit counts from now; with ESC at 1 s the stop comes at 11 s.
  machine::Nanoseconds end_ns = m.clock().now_ns() + 10 * machine::NS_PER_S;
  if (escape_ns) {
    press_at(*escape_ns, SCAN_ESC);
    end_ns = *escape_ns + 10 * machine::NS_PER_S;
  }
  m.clock().schedule_at(end_ns, [&m] { m.request_stop(); });
  return m.run_program(app::selector_program, tail);
}

std::vector<uint8_t> SelectorRun::dots(int x, int y, int width, int height) {
  std::vector<uint8_t> out;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) out.push_back(machine().graphics().colour(column, row));
  return out;
}

int SelectorRun::count(int x, int y, int width, int height, uint8_t colour) {
  std::vector<uint8_t> d = dots(x, y, width, height);
  return int(std::count(d.begin(), d.end(), colour));
}

}  // namespace hervo::test
