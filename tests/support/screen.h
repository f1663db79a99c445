#pragma once
// A machine to draw on: each piece of drawing runs as a DOS program on it, and the
// dots are read back from the four planes as colour numbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "machine/machine.h"

namespace test_support {

class ScreenTest : public testing::Test {
 protected:
  explicit ScreenTest(machine::MachineConfig config = {}) : machine(std::move(config)) {}

  // Runs `drawing` as a DOS program on the machine.
  void draw(const std::function<void()>& drawing);
  uint8_t colour(int x, int y);
  // Dots x_from to x_to - 1 of row y: '#' where the dot has colour `ink`, '.' elsewhere.
  std::string dots(int y, int x_from, int x_to, int ink);
  // Colour numbers of a rectangle, row by row, for comparing two pictures.
  std::string picture(int x_from, int y_from, int x_to, int y_to);

  machine::Machine machine;
};

}  // namespace test_support
