#pragma once
// The selector run on a machine with a fixture folder as drive A:, keys pressed at
// chosen virtual times, and checks made at chosen moments while it runs.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/temp_folder.h"

namespace hervo::test {

class SelectorRun {
 public:
  SelectorRun() { config.drives['A'] = folder.str(); }

  TempFolder folder;
  machine::MachineConfig config;

  // The machine, made from `config` the first time it is asked for.
  machine::Machine& machine();
  // A press and release of `scan` at `when_ns`; SHIFT held around it when asked.
  void press_at(machine::Nanoseconds when_ns, uint8_t scan, bool with_shift = false);
  // Runs `check` at `when_ns`, in the middle of the selector's run.
  void at(machine::Nanoseconds when_ns, std::function<void()> check);
  // Runs the selector with the command tail `tail`, ends it with ESC at `escape_ns`
  // (none: no ESC) and stops the machine at the latest 10 s after that.
  machine::RunResult run(const std::string& tail = "", std::optional<machine::Nanoseconds> escape_ns = machine::NS_PER_S);

  // Colour numbers of the dots in a rectangle, row by row.
  std::vector<uint8_t> dots(int x, int y, int width, int height);
  // The number of dots of `colour` in a rectangle.
  int count(int x, int y, int width, int height, uint8_t colour);

 private:
  std::optional<machine::Machine> machine_;
};

}  // namespace hervo::test
